// Mail accounts of the server list: split, joined, stored and read back.
#include "settings/ServerEntry.h"

#include "SettingsFixture.h"
#include "settings/Passwords.h"

namespace {

// Checks how one text line becomes server, login and password, and how a list of such lines is
// stored as server1, server2 and so on. Split and Join are tested alone on plain text; the
// ServerList tests then send lines through WriteServerList, which protects the passwords, and
// ReadServerList, which gives them back plain. The raw values and the hive text in between show
// what was really stored.
struct SplitCase {
    const char* text;
    const char* server;
    const char* login;
    const char* password;
};

// One word is the password alone, two are server and password, and from three on the second is the
// login. After the second blank nothing is split or trimmed, so inner and trailing blanks stay in
// the password. In "a  b" the login is the empty text between the two blanks.
constexpr SplitCase kSplits[] = {
    {"pop.example.com john secret", "pop.example.com", "john", "secret"},
    {"secret", "", "", "secret"},
    {"pop.example.com secret", "pop.example.com", "", "secret"},
    {"pop.example.com john pass with  blanks ", "pop.example.com", "john", "pass with  blanks "},
    {"a  b", "a", "", "b"},
    {"", "", "", ""},
};

}  // namespace

TEST(ServerEntry, SplitsAtTheFirstTwoBlanks) {
    for (const SplitCase& c : kSplits) {
        CServerEntry e = CServerEntry::Split(c.text);
        EXPECT_EQ(e.server, c.server) << c.text;
        EXPECT_EQ(e.login, c.login) << c.text;
        EXPECT_EQ(e.password, c.password) << c.text;
    }
}

// Join has to keep both blanks when a part is empty. With one blank, "pop.example.com pass with
// blanks" would come back with the login "pass", and "mail.example.org mary" with "mary" as the
// password.
TEST(ServerEntry, JoinRoundTrips) {
    const CServerEntry entries[] = {{"pop.example.com", "john", "secret"},
                                    {"pop.example.com", "", "pass with blanks"},
                                    {"", "", "secret"},
                                    {"mail.example.org", "mary", ""}};
    for (const CServerEntry& e : entries) {
        CServerEntry back = CServerEntry::Split(e.Join());
        EXPECT_EQ(back.server, e.server);
        EXPECT_EQ(back.login, e.login);
        EXPECT_EQ(back.password, e.password);
    }
}

using ServerList = SettingsTest;

TEST_F(ServerList, StoredWithProtectedPasswordsAndReadBackPlain) {
    const std::vector<CString> lines = {"pop.example.com john Open sesame 42",
                                        "mail.example.org mary hunter2", "oneword"};
    // All three lines are stored, including "oneword", which has neither server nor login.
    EXPECT_EQ(WriteServerList(m_reg, lines), 3);

    // The stored line keeps the plain layout, with only the password replaced, so Split works on
    // it too.
    CServerEntry stored = CServerEntry::Split(m_reg.ReadString("server1"));
    EXPECT_EQ(stored.server, "pop.example.com");
    EXPECT_EQ(stored.login, "john");
    EXPECT_EQ(stored.password.rfind(kPasswordMarker, 0), 0u) << stored.password;
    EXPECT_EQ(HiveText().find("sesame"), std::string::npos);
    EXPECT_EQ(HiveText().find("hunter2"), std::string::npos);

    std::vector<CServerEntry> entries = ReadServerList(m_reg);
    ASSERT_EQ(entries.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The expected parts come from splitting the input line, so the entries must also come
        // back in the order written.
        CServerEntry plain = CServerEntry::Split(lines[i]);
        EXPECT_EQ(entries[i].server, plain.server);
        EXPECT_EQ(entries[i].login, plain.login);
        EXPECT_EQ(entries[i].password, plain.password);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ServerList, PlainEntryOfAnEarlierVersionIsUsedAndStoredProtectedAtTheNextWrite) {
    m_reg.WriteString("server1", "pop.example.com john Open sesame 42");
    std::vector<CServerEntry> entries = ReadServerList(m_reg);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].password, "Open sesame 42");

    // Join gives a plain line again; it is WriteServerList that protects the password on the way
    // to the store.
    WriteServerList(m_reg, {entries[0].Join()});
    EXPECT_EQ(HiveText().find("sesame"), std::string::npos);
    EXPECT_EQ(ReadServerList(m_reg)[0].password, "Open sesame 42");
}

TEST_F(ServerList, ShorterListLeavesNoStaleEntry) {
    std::vector<CString> lines;
    // One line more than the list can hold: of 257 only 256 are stored, and the last is dropped.
    for (int i = 1; i <= 257; ++i)
        lines.push_back("pop" + afx::Decimal(i) + ".example.com u p" + afx::Decimal(i));
    EXPECT_EQ(WriteServerList(m_reg, lines), 256);
    EXPECT_EQ(m_reg.ReadString("server257"), "");
    // Going from 256 entries to one must clear server2 to server256; the checks below look at both
    // ends of that range.
    EXPECT_EQ(WriteServerList(m_reg, {lines[0]}), 1);
    EXPECT_EQ(ReadServerList(m_reg).size(), 1u);
    EXPECT_EQ(m_reg.ReadString("server2"), "");
    EXPECT_EQ(m_reg.ReadString("server256"), "");
}
