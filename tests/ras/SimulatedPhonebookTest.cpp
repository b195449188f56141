// The simulated line's phonebook file and the choice of line.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ras/RasApi.h"
#include "platform/ras/SimulatedPhonebook.h"
#include "platform/reg/RegApi.h"

namespace {

// Feeds phonebook text straight to the parser and checks both of its results, the entries and the
// list of problems, then goes through the Ras and registry functions for the file made on first
// use and for the choice of line. A line that does not parse adds one problem, headed by its line
// number, and leaves the values read before it alone. The inputs therefore put the good lines
// first and the bad ones after them.
TEST(SimulatedPhonebookTest, ReadsTheDocumentedKeysAndSkipsWhatDoesNotParse) {
    const char text[] =
        "# comment\n"
        "[Demo ISP]\n"
        "number = 555-0100            ; the entry's own number\n"
        "calls = busy, no-answer, connect   ; outcomes\n"
        "answer-after = 2.5\n"
        "online-for = 30\n"
        "prompt = yes\n"
        "user = me ; comment\n"
        "password = a;b\n"
        "calls@555-0199 = no-dialtone\n"
        "calls = busy, ringing\n"  // line 11: not an outcome
        "colour = blue\n"          // line 12
        "answer-after = -1\n"      // line 13
        "just words\n"             // line 14
        "[]\n"                     // line 15
        "prompt = maybe\n"         // line 16: outside an entry
        "[Backup]\n";
    std::vector<std::string> problems;
    const auto entries = ras::ParseSimulatedPhonebook(text, &problems);
    ASSERT_EQ(entries.size(), 2u);
    const auto& demo = entries[0];
    EXPECT_EQ(demo.entry.name, "Demo ISP");
    EXPECT_EQ(demo.entry.number, "555-0100");
    // Seconds in the text become milliseconds in the entry: 30 gives 30000, and below, 2.5 gives
    // 2500. The later "answer-after = -1" does not disturb the latter.
    EXPECT_EQ(demo.entry.onlineFor, 30000);
    EXPECT_TRUE(demo.entry.prompt);
    EXPECT_EQ(demo.answerAfter, 2500);
    EXPECT_EQ(demo.user, "me");
    // A semicolon right after a character belongs to the value, while the one after a space in "me
    // ; comment" begins a comment.
    EXPECT_EQ(demo.password, "a;b");
    // The second calls line is dropped as a whole because of "ringing", though "busy" alone would
    // be valid, so the three outcomes of the first remain.
    ASSERT_EQ(demo.calls.size(), 3u);
    EXPECT_EQ(demo.calls[0].code, ERROR_LINE_BUSY);
    EXPECT_EQ(demo.calls[1].code, ERROR_NO_ANSWER);
    EXPECT_EQ(demo.calls[2].code, 0u);
    ASSERT_EQ(demo.numberCalls.size(), 1u);
    EXPECT_EQ(demo.numberCalls[0].first, "555-0199");
    EXPECT_EQ(demo.numberCalls[0].second[0].code, ERROR_NO_DIALTONE);
    EXPECT_EQ(entries[1].entry.name, "Backup");
    EXPECT_EQ(entries[1].calls.size(), 1u);  // connects by default

    std::vector<std::string> lines;
    // Cuts each problem at its first colon, which leaves the "line N" part and keeps the test
    // independent of the wording.
    for (const auto& p : problems) lines.push_back(p.substr(0, p.find(':')));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"line 11", "line 12", "line 13", "line 14", "line 15", "line 16"}));
}

TEST(SimulatedPhonebookTest, TheDemoPhonebookIsWhatANewcomerGets) {
    std::vector<std::string> problems;
    const auto entries = ras::ParseSimulatedPhonebook(ras::kDemoPhonebook, &problems);
    // The demo text must pass the parser without a single complaint, since it is written out as a
    // new user's phonebook.
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].entry.name, "Demo ISP");
    EXPECT_EQ(entries[0].calls.size(), 3u);
    EXPECT_EQ(entries[0].answerAfter, 3000);
    EXPECT_TRUE(entries[0].entry.prompt);
    EXPECT_EQ(entries[1].entry.name, "Backup ISP");
    EXPECT_EQ(entries[1].answerAfter, 5000);

    // Created on first use when there is no phonebook yet.
    RASENTRYNAME names[2]{};
    names[0].dwSize = sizeof(RASENTRYNAME);
    DWORD bytes = sizeof names, count = 0;
    ASSERT_EQ(RasEnumEntriesA(nullptr, nullptr, names, &bytes, &count), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0].szEntryName, "Demo ISP");
    EXPECT_STREQ(names[1].szEntryName, "Backup ISP");
}

TEST(SelectLineTest, TakesTheOptionThenTheSettingThenTheSimulatedLine) {
    std::string error;
    // An empty option means that none was given. No setting has been made by this test yet, so the
    // simulated line is taken.
    EXPECT_TRUE(ras::SelectLine("", &error)) << error;
    EXPECT_TRUE(ras::SelectLine("simulated", &error)) << error;
    EXPECT_FALSE(ras::SelectLine("carrier-pigeon", &error));
    EXPECT_NE(error.find("carrier-pigeon"), std::string::npos);

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "RemoteAccess", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // An array rather than a pointer, so that sizeof counts the closing zero, which belongs to
    // REG_SZ data: 6 bytes for "bogus".
    const char bogus[] = "bogus";
    ASSERT_EQ(RegSetValueExA(key, "Line", 0, REG_SZ, reinterpret_cast<const BYTE*>(bogus), sizeof bogus),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Cleared so that the text searched below can only come from the next call.
    error.clear();
    EXPECT_FALSE(ras::SelectLine("", &error));
    EXPECT_NE(error.find("bogus"), std::string::npos);
    EXPECT_TRUE(ras::SelectLine("simulated", &error));  // the option comes first
}

}  // namespace
