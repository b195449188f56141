// Stored passwords that no longer open (the key beside the hive deleted,
// replaced or cut short): the program says so once at start-up, sends no
// empty password in their place and keeps the stored values as they are.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "MailScenario.h"
#include "ScriptedServer.h"
#include "platform/protect/KeyFile.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"

namespace {

using namespace mail_test;
namespace fs = std::filesystem;

std::string Stored(const char* name) {
    return CRegistry(settings::kSettingsKey, HKEY_CURRENT_USER).ReadString(name);
}

// Puts a key file with these bytes in place of the present one. The mode is narrowed to the owner
// because a key others can read is refused for that alone, which would hide the effect of the
// bytes themselves.
void PutKey(const std::string& bytes) {
    const std::string path = protect::CKeyFile::Path();
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

struct KeyCase {
    const char* name;
    void (*spoil)();
    const char* told;  // what the notice says of the key
};

// 32 bytes is the length of a real key, so "Replaced" is a usable key that is merely the wrong
// one; 12 bytes cannot be a key at all. The notice must tell these apart.
const KeyCase kKeyCases[] = {
    {"Deleted", [] { fs::remove(protect::CKeyFile::Path()); }, "is missing"},
    {"Replaced", [] { PutKey(std::string(32, 'r')); }, "does not open them"},
    {"CutShort", [] { PutKey(std::string(12, 'c')); }, "is damaged"},
};

class LostKey : public testing::TestWithParam<KeyCase> {};

// Stores two passwords under a good key, spoils the key, then runs the program and compares what
// is stored afterwards with what was stored before.
TEST_P(LostKey, TheUserIsToldOnceAndNothingIsSentWithoutItsPassword) {
    ScriptedServer server;
    server.On("USER ann", "+OK\r\n");
    server.On("PASS secret", "+OK\r\n");
    // The script accepts an empty password too, so a client that wrongly sent one would get a
    // normal session and not an error that looks like a refusal.
    server.On("PASS ", "+OK\r\n");
    server.On("STAT ", "+OK 0 0\r\n");
    server.On("QUIT ", "+OK\r\n");
    Scenario s;
    Configure(s, nullptr, {});
    s.SetString(settings::kUserName, "joe");
    std::string dialPassword, mailEntry;
    {
        CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
        WritePassword(reg, settings::kPassword, "dial secret");
        ASSERT_EQ(WriteServerList(reg, {server.address() + " ann secret"}), 1);
        // Both values are taken before the key is spoiled, to be compared unchanged after the run.
        dialPassword = Stored(settings::kPassword);
        mailEntry = Stored("server1");
        // Written by hand: the start-up pass must not make a key to protect it.
        reg.WriteString("server2", server.address() + " bob plain");
    }
    GetParam().spoil();
    // True only for "Deleted"; the other two cases leave a file in place.
    const bool keyMissing = !fs::exists(protect::CKeyFile::Path());
    s.Run([&](Scenario& s) {
        std::vector<modal::Event> boxes = s.modals().boxes();
        // A failed ASSERT leaves only this lambda; the checks on the stored values after Run are
        // still made.
        ASSERT_EQ(boxes.size(), 1u);
        // The two are the dial password and server1. The hand-written server2 is plain text, needs
        // no key and is not counted.
        EXPECT_NE(boxes[0].text.find("2 stored passwords cannot be opened"), std::string::npos)
            << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(GetParam().told), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("enter the passwords again in Configuration"), std::string::npos);

        // The call is not placed without the password it was given.
        s.Click(ids::kStart);
        s.Advance(3000);
        EXPECT_EQ(Count(s.Log(), "Cannot dial: the stored password cannot be opened"), 1) << s.Log();
        EXPECT_FALSE(LineUp());

        // Nor is the mailbox asked with an empty password.
        s.Command(ids::kCmdCheckNow);
        s.Advance(10000);
        s.dlg().UpdateData(TRUE);
        // Without a connection no USER or PASS line can have been sent, whatever the script would
        // have answered.
        EXPECT_EQ(server.Connections(), 0);
        EXPECT_EQ(s.modals().boxes().size(), 1u) << "told once";
    });
    EXPECT_EQ(Stored(settings::kPassword), dialPassword);
    EXPECT_EQ(Stored("server1"), mailEntry);
    // After "Deleted" the file must still be absent, and in the other cases it must still be
    // there.
    EXPECT_EQ(fs::exists(protect::CKeyFile::Path()), !keyMissing) << "no new key is made";
}

INSTANTIATE_TEST_SUITE_P(Key, LostKey, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each server stands for one outcome: lost is named only by the entry whose key is gone, kept by
// the entries that still work, so their connections and commands show which mailboxes were asked.
TEST(LostKey, OnlyTheMailboxWhosePasswordDoesNotOpenIsSkipped) {
    ScriptedServer lost, kept;
    for (ScriptedServer* server : {&lost, &kept}) {
        for (const char* user : {"USER ann", "USER bob"}) server->On(user, "+OK\r\n");
        server->On("PASS secret", "+OK\r\n");
        server->On("PASS ", "+OK\r\n");
        server->On("STAT ", "+OK 0 0\r\n");
        server->On("QUIT ", "+OK\r\n");
    }
    Scenario s;
    Configure(s, nullptr, {});
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kShortInterval, 1);
    {
        CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
        ASSERT_EQ(WriteServerList(reg, {lost.address() + " ann secret"}), 1);
        // The order matters: server1 was protected under the old key, and server2 below is
        // protected under this one.
        PutKey(std::string(32, 'r'));
        // Stored under the key as it is now, and one stored empty on purpose.
        CString second;
        // The extra parentheses keep the commas in the braces from being taken as separate macro
        // arguments.
        ASSERT_TRUE((CServerEntry{kept.address(), "ann", "secret"}.ToStored(&second)));
        reg.WriteString("server2", second);
        // The entry ends in a space, so the password after the user name is empty.
        reg.WriteString("server3", kept.address() + " bob ");
    }
    s.Run([&](Scenario& s) {
        ASSERT_EQ(s.modals().boxes().size(), 1u);
        EXPECT_NE(s.modals().boxes()[0].text.find("A stored password cannot be opened"), std::string::npos)
            << s.modals().boxes()[0].text;
        Connect(s);
        s.Advance(62000);
        EXPECT_NE(s.Log().find("Check Email failed: " + lost.address() +
                               " ann: the stored password cannot be opened\r\n"),
                  std::string::npos)
            << s.Log();
        // The counts of exactly one here and below hold for a single round of checks; advancing
        // the time further could bring another round and change them.
        EXPECT_EQ(Count(s.Log(), "Check Email failed: "), 1) << s.Log();
        EXPECT_EQ(lost.Connections(), 0);
        const std::vector<std::string> received = kept.Received();
        EXPECT_EQ(std::count(received.begin(), received.end(), "PASS secret"), 1);
        EXPECT_EQ(std::count(received.begin(), received.end(), "PASS "), 1)
            << "an empty password stays valid";
    });
}

}  // namespace
