// The migration of version-2.0 settings at start-up and the first run, in
// the running main window and as a headless process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/reg/RegApi.h"
#include "platform/win/TrayControl.h"
#include "res/ResourceIds.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"
#include "settings/SettingsKeys.h"
#include "support/ProgramRun.h"
#include "support/Scenario.h"

namespace {

using namespace settings;

// Opens the key anew on each call, so it gives the value as it stands at that moment. The tests
// count on an empty string for a value that was not stored.
CString Read(const char* name, const char* key = kSettingsKey) {
    CRegistry reg(key, HKEY_CURRENT_USER);
    return reg.ReadString(name);
}
// The tests count on 0 for a number that was not stored, so the old settings use values other than
// 0 to make a copy visible.
DWORD Number(const char* name, const char* key = kSettingsKey) {
    CRegistry reg(key, HKEY_CURRENT_USER);
    return reg.ReadNumber(name);
}

// Fills only the two old keys. With an empty connection the remaining values are still there,
// which lets a test show that they are not taken over on their own.
void OldSettings(Scenario& s, const char* connection) {
    s.SetString(kConnection, connection, kOldConfigKey);
    s.SetString("launch1", "/bin/one", kOldConfigKey);
    s.SetString("launch3", "/bin/three", kOldConfigKey);
    s.SetString("launch4", "/bin/four", kOldConfigKey);  // beyond what is taken over
    s.SetNumber(kDelay, 9, kOldConfigKey);
    s.SetNumber(kNormalLeft, 40, kOldConfigKey);
    s.SetNumber(kShowCmd, 1, kOldConfigKey);
    s.SetNumber(kKeepOnline, 1, kOldConfigKey);  // not a value of the old layout's table
    // Two numbers in one value: the line break between them has to come through the copy
    // unchanged.
    s.SetString(kNormal, "555-1\r\n555-2", kOldNumbersKey);
    s.SetString(kSuper[1], "555-9", kOldNumbersKey);
    s.SetNumber(kRetry, 1, kOldNumbersKey);
}

// What a start led to. An opened sheet and a full start exclude each other in these tests.
struct Outcome {
    bool sheetOpened = false;
    bool startedFully = false;
    DWORD normalLeft = 0;  // while running: the exit stores the window's own placement
};

// Runs the program once to its end. The handler has to be set before Run, because the sheet opens
// during start-up, and it cancels the sheet so that the run can go on.
Outcome Start(Scenario& s) {
    Outcome out;
    s.modals().OnModal(modal::Kind::PropertySheet, [&out](const modal::Event& e) -> std::optional<int> {
        out.sheetOpened = e.caption == "QuorLine Settings";
        return IDCANCEL;
    });
    s.Run([&out](Scenario& s) {
        s.Advance(10);
        // Both signs are needed, the tray icon and timer 9. The visible window is no such sign: it
        // is expected also when the start stops at the sheet.
        out.startedFully = win::GetTrayIcon(s.dlg().m_hWnd, ids::kIcon).has_value() && s.TimerRunning(9);
        out.normalLeft = Number(kNormalLeft);
        EXPECT_TRUE(s.Visible());
    });
    return out;
}

// A Scenario has the current version stored unless a test changes it, so the old keys must be
// ignored although they hold a usable connection.
TEST(Migration, CurrentVersionReadsAndWritesNothing) {
    Scenario s;
    OldSettings(s, "OldNet");
    Outcome out = Start(s);
    EXPECT_TRUE(out.startedFully);
    EXPECT_FALSE(out.sheetOpened);
    EXPECT_EQ(Read("launch1"), "");
    EXPECT_EQ(Read(kNormal, kNumbersKey), "");
}

TEST(Migration, OldSettingsAreCopiedAndTheStartGoesOn) {
    Scenario s;
    // The empty version is what sets the migration off; the old settings are the same as in the
    // test before.
    s.SetString(kVersion, "");
    OldSettings(s, "OldNet");
    Outcome out = Start(s);
    EXPECT_TRUE(out.startedFully);
    EXPECT_FALSE(out.sheetOpened);
    EXPECT_EQ(Read(kVersion), "3.01");
    EXPECT_EQ(Read(kConnection), "OldNet");
    EXPECT_EQ(Read("launch1"), "/bin/one");
    // Gaps are kept: launch2 was missing in the old settings, and launch3 does not move up into
    // its place.
    EXPECT_EQ(Read("launch2"), "");
    EXPECT_EQ(Read("launch3"), "/bin/three");
    EXPECT_EQ(Read("launch4"), "");
    EXPECT_EQ(Number(kDelay), 9u);
    EXPECT_EQ(out.normalLeft, 40u);
    // The old key holds 1 for this value, so 0 shows that only the values of the old layout are
    // copied.
    EXPECT_EQ(Number(kKeepOnline), 0u);
    EXPECT_EQ(Read(kNormal, kNumbersKey), "555-1\r\n555-2");
    EXPECT_EQ(Read(kSuper[1], kNumbersKey), "555-9");
    EXPECT_EQ(Number(kRetry, kNumbersKey), 1u);
}

TEST(Migration, WithoutOldConnectionTheSheetOpensAndTheStartStops) {
    // No version; another version text; old settings whose connection is empty.
    for (const char* version : {"", "3.0", " 3.01"}) {
        // The version is compared as exact text: " 3.01" with its leading space counts as another
        // version. Each text is tried without any old values and with old values that lack a
        // connection.
        for (bool otherOldValues : {false, true}) {
            // The round before left a hive with version 3.01, which would make this start a normal
            // one. Removing a file that does not exist is no error, so the first round needs no
            // special case.
            std::filesystem::remove(std::getenv("QUORLINE_HIVE"));
            Scenario s;
            s.SetString(kVersion, version);
            if (otherOldValues) OldSettings(s, "");
            Outcome out = Start(s);
            EXPECT_TRUE(out.sheetOpened) << version;
            EXPECT_FALSE(out.startedFully) << version;
            // The version is stored although nothing was copied. Without it the second start below
            // would open the sheet again.
            EXPECT_EQ(Read(kVersion), "3.01");
            EXPECT_EQ(Read("launch1"), "");
            // OldSettings stored 9, so 0 means that the old values were passed over together with
            // the empty connection.
            EXPECT_EQ(Number(kDelay), 0u);
            // The next start is a normal one.
            Scenario next;
            Outcome again = Start(next);
            EXPECT_TRUE(again.startedFully);
            EXPECT_FALSE(again.sheetOpened);
        }
    }
}

TEST(Migration, PlainPasswordsWrittenByHandAreStoredProtectedAtStart) {
    Scenario s;
    s.SetString(kPassword, "dial secret");
    // Everything after the second space is the password, so a password may contain a space itself.
    s.SetString("server1", "pop.example.com me pass word");
    CString sealed;
    ASSERT_TRUE((CServerEntry{"pop.example.org", "you", "already"}).ToStored(&sealed));
    s.SetString("server2", sealed);  // protected already: left as it is
    Outcome out = Start(s);
    EXPECT_TRUE(out.startedFully);
    CString password = Read(kPassword);
    // rfind with position 0 tries only the start of the string, so this is a test for the prefix.
    EXPECT_EQ(password.rfind(kPasswordMarker, 0), 0u) << password;
    EXPECT_EQ(UnprotectPassword(password), "dial secret");
    CString server = Read("server1");
    EXPECT_EQ(server.rfind("pop.example.com me {QL1}", 0), 0u) << server;
    // Cuts off host, user and the space after each; the rest is the protected password with its
    // marker.
    EXPECT_EQ(UnprotectPassword(server.substr(std::string("pop.example.com me ").size())), "pass word");
    // The whole text must be the same, so an entry that is already protected is not protected a
    // second time.
    EXPECT_EQ(Read("server2"), sealed);
    std::ifstream hive(std::getenv("QUORLINE_HIVE"));
    std::string text((std::istreambuf_iterator<char>(hive)), {});
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("pass word"), std::string::npos);
}

// A file that cannot be opened gives an empty string. A check that some text is absent would then
// pass, so the test below also looks for the marker in the ".bak" file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Migration, APlainPasswordProtectedAtStartLeavesNoReadableCopyBehind) {
    // Nothing else is written at this start, so the copy kept before the
    // last write would be the one with the plain passwords.
    Scenario s;
    s.SetString(kConnection, "Demo ISP");
    // Any limit but 0 will do: start-up would replace a missing or zero limit with 60, and that
    // further write would push the plain copy out of the ".bak" file.
    s.SetNumber(kLimitedTime, 45);
    s.SetString(kPassword, "dial secret");
    s.SetString("server1", "pop.example.com me pass word");
    const std::string hive = std::getenv("QUORLINE_HIVE");
    s.Run([&hive](Scenario& s) {
        s.Advance(10);
        EXPECT_EQ(UnprotectPassword(Read(kPassword)), "dial secret");
        // Both files are read while the program still runs, before the writes of its exit can
        // replace the copy.
        for (const std::string& file : {hive, hive + ".bak"}) {
            const std::string text = ReadAll(file);
            EXPECT_EQ(text.find("secret"), std::string::npos) << file << ":\n" << text;
            EXPECT_EQ(text.find("pass word"), std::string::npos) << file << ":\n" << text;
        }
        EXPECT_NE(ReadAll(hive + ".bak").find("{QL1}"), std::string::npos);  // a copy is still kept
    });
}

// Start-up tries to protect the passwords without being asked, so its failure must show no box and
// lose nothing. The same failure on a direct ProtectPassword call must be told.
TEST(Migration, APlainPasswordThatCannotBeProtectedAtStartStaysWithoutABox) {
    Scenario s;
    s.SetString(kPassword, "dial secret");
    s.SetString("server1", "pop.example.com me pass word");
    // A key that others may read is refused.
    const std::string key = reg::HiveFolder() + "/key";
    std::ofstream(key, std::ios::binary) << std::string(32, 'k');
    // Set explicitly, so that the mode does not depend on the umask. The stream above was a
    // temporary and has already closed the file.
    std::filesystem::permissions(key, std::filesystem::perms(0644));
    s.Run([&key](Scenario& s) {
        s.Advance(10);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(s.modals().boxes().empty()) << s.modals().boxTexts().front();
        EXPECT_EQ(Read(kPassword), "dial secret");
        EXPECT_EQ(Read("server1"), "pop.example.com me pass word");
        // The user's own use of a password is told, once.
        CString sealed;
        EXPECT_FALSE(ProtectPassword("new", &sealed));
        EXPECT_FALSE(ProtectPassword("newer", &sealed));
        // Two failed calls and one box: the second failure is silent.
        ASSERT_EQ(s.modals().boxes().size(), 1u);
        EXPECT_NE(s.modals().boxes()[0].text.find(key), std::string::npos) << s.modals().boxes()[0].text;
    });
}

// Runs the real program three times on one hive. The first run creates it and stores the version,
// so the later ones get past the first-run message.
TEST(Migration, HeadlessFirstRunSaysSoAndEndsWithStatusOne) {
    std::string dir = std::getenv("QL_TEST_DIR");
    std::string hive = dir + "/first.reg", err = dir + "/err.txt";
    std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../src/quorline").string();
    // timeout ends a hanging program with status 124, which fails the check for 1. Each run
    // empties the error file first, so a message found there belongs to the latest run.
    std::string cmd = "timeout 30 " + program + " --headless --hive " + hive + " >/dev/null 2>" + err;
    // system returns a wait status and not the exit code, so it has to be taken apart with
    // WIFEXITED and WEXITSTATUS.
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << ReadAll(err);
    std::string message = ReadAll(err);
    EXPECT_NE(message.find("not set up yet"), std::string::npos) << message;
    EXPECT_NE(message.find(hive), std::string::npos) << message;
    EXPECT_NE(message.find("\"Settings\""), std::string::npos) << message;
    // Where to read it on an installed system.
    EXPECT_NE(message.find("'man quorline'"), std::string::npos) << message;
    EXPECT_NE(message.find("/usr/share/doc/quorline"), std::string::npos) << message;
    EXPECT_EQ(message.find("[property sheet]"), std::string::npos) << message;
    EXPECT_NE(ReadAll(hive).find("\"version\"=\"3.01\""), std::string::npos) << ReadAll(hive);

    // The next start has nothing to dial and no mail to check: it says so
    // and ends the same way, instead of waiting for good.
    std::ofstream(dir + "/simulated-line.conf") << "# no entries\n";
    status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << ReadAll(err);
    message = ReadAll(err);
    EXPECT_NE(message.find("nothing to do"), std::string::npos) << message;
    EXPECT_NE(message.find(hive), std::string::npos) << message;

    // An entry of its own with no number in the plan and nothing that would
    // dial it is nothing to do either.
    std::ofstream(dir + "/simulated-line.conf") << "[Net]\nnumber = 555-0100\n";
    // The same command on the same hive; only the phonebook has changed.
    status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << ReadAll(err);
    EXPECT_NE(ReadAll(err).find("nothing to do"), std::string::npos) << ReadAll(err);
}

TEST(Migration, AHeadlessKeeperWhoseSettingsCannotBeReadGoesOnWithTheLastGoodCopy) {
    const std::string dir = std::getenv("QL_TEST_DIR");
    const std::string hive = dir + "/broken.reg";
    const std::string good =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n\"version\"=\"3.01\"\n"
        "\"server1\"=\"127.0.0.1 ann secret\"\n\n[HKEY_CURRENT_USER\\Software\\Kelvane "
        "Software\\QuorLine\\Numbers]\n\"normal\"=\"555-0100\"\n";
    // Both files must exist before ProgramRun is made: it starts the program at once and writes a
    // hive of its own only where none exists. The name "broken" given to it leads to this same
    // path.
    std::ofstream(hive + ".bak") << good;
    std::ofstream(hive) << "garbage\n";
    ProgramRun run({"--headless"}, {{"QT_QPA_PLATFORM", "offscreen"}}, "broken");
    ASSERT_TRUE(ProgramRun::WaitFor(run.err, "answered Yes\n")) << ReadAll(run.err);
    // The good copy has no connection value, so its appearance shows that the program has written
    // the hive anew. Only then is it worth looking for the number.
    ASSERT_TRUE(ProgramRun::WaitFor(run.hive, "\"connection\"")) << ReadAll(run.err);
    // No status after a second means the program is still running; the destructor of run ends it.
    EXPECT_EQ(run.Wait(1), std::nullopt) << ReadAll(run.err);  // it keeps going
    EXPECT_NE(ReadAll(hive).find("555-0100"), std::string::npos) << ReadAll(hive);
    EXPECT_EQ(ReadAll(run.err).find("not set up"), std::string::npos) << ReadAll(run.err);
}

TEST(Migration, AHeadlessStartWhoseSettingsCannotBeReadNamesTheKeptFile) {
    const std::string dir = std::getenv("QL_TEST_DIR");
    const std::string hive = dir + "/broken.reg";
    std::ofstream(hive) << "garbage\n";
    ProgramRun run({"--headless"}, {{"QT_QPA_PLATFORM", "offscreen"}}, "broken");
    EXPECT_EQ(run.Wait(30), 1) << ReadAll(run.err);
    const std::string err = ReadAll(run.err);
    // Only the fixed start of the name is compared, as the program adds an ending of its own.
    const std::string aside = hive + ".unreadable-";
    const std::size_t at = err.find("has been kept as " + aside);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_NE(err.find("Mend that file and copy it back"), std::string::npos) << err;
    // An unreadable hive must not be reported as a first run, although both end with status 1.
    EXPECT_EQ(err.find("not set up yet"), std::string::npos) << err;
}

}  // namespace
