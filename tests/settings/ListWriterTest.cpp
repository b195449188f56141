// Writing and reading the numbered lists of the settings.
#include "settings/ListWriter.h"

#include "SettingsFixture.h"

namespace {

// Numbering starts at 1 and each text depends only on its number, so Lines(3) equals the first
// three of Lines(18) and a cut list can be compared directly.
std::vector<CString> Lines(int count) {
    std::vector<CString> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("C:\\Programs\\tool" + afx::Decimal(i) + ".exe");
    return lines;
}

}  // namespace

using ListWriter = SettingsTest;

TEST_F(ListWriter, ShortenedListLeavesNoStaleEntry) {
    EXPECT_EQ(WriteList(m_reg, "launch", 17, Lines(18)), 17);
    EXPECT_EQ(ReadList(m_reg, "launch", 17), Lines(17));
    EXPECT_EQ(m_reg.ReadString("launch18"), "") << "nothing is stored past the limit";

    // The shorter list goes over the 17 entries stored above, so launch4 to launch17 hold old
    // paths that this write has to empty.
    EXPECT_EQ(WriteList(m_reg, "launch", 17, Lines(3)), 3);
    EXPECT_EQ(ReadList(m_reg, "launch", 17), Lines(3));
    // ReadList stops at an empty launch4 and would hide a path left in launch5, so each slot is
    // read directly.
    for (int i = 4; i <= 17; ++i) EXPECT_EQ(m_reg.ReadString(ListValueName("launch", i).c_str()), "") << i;
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ListWriter, AnEntryPastTheLimitWrittenByAnotherToolIsEmptiedToo) {
    // The pages look there once to tell that the stored list is too long;
    // after a write that says nothing any more.
    for (auto [stem, limit] : {std::pair{"launch", 17}, std::pair{"server", 256}}) {
        // One past the limit: launch18 or server257.
        const CString beyond = ListValueName(stem, limit + 1);
        m_reg.WriteString(beyond.c_str(), "written by hand");
        EXPECT_EQ(WriteList(m_reg, stem, limit, Lines(2)), 2);
        EXPECT_EQ(m_reg.ReadString(beyond.c_str()), "") << beyond;
        EXPECT_EQ(m_reg.ReadString(ListValueName(stem, limit + 2).c_str()), "");
        // An absent value also reads as "", so only the hive text shows that the write stops at
        // limit + 1 and creates no empty launch19 or server258.
        EXPECT_EQ(HiveText().find("\"" + ListValueName(stem, limit + 2) + "\""), std::string::npos);
    }
}

TEST_F(ListWriter, EmptyLineEndsTheList) {
    EXPECT_EQ(WriteList(m_reg, "server", 256, {"a", "b", "", "c"}), 2);
    EXPECT_EQ(ReadList(m_reg, "server", 256), (std::vector<CString>{"a", "b"}));
    EXPECT_EQ(m_reg.ReadString("server4"), "") << "lines after the empty one are not stored";
    EXPECT_EQ(HiveText().find("\"server3\""), std::string::npos)
        << "neither the empty line nor entries that were already empty are written";
}

TEST_F(ListWriter, ReaderStopsAtFirstEmptyValueAndAtTheLimit) {
    // launch3 is left out, so launch4 is stored but lies behind the gap.
    for (const char* name : {"launch1", "launch2", "launch4"}) m_reg.WriteString(name, name);
    EXPECT_EQ(ReadList(m_reg, "launch", 17), (std::vector<CString>{"launch1", "launch2"}));
    EXPECT_EQ(ReadList(m_reg, "launch", 1), (std::vector<CString>{"launch1"}));
}
