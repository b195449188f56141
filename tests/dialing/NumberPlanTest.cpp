/*
 * Checks how the phone number settings become a dialling order and how calls step through it.
 * BuildNumberPlan splits the normal text into lines, puts the prefix before each number and fills
 * two fixed-size tables: the normal numbers alone, and the plan with blocks of super numbers mixed
 * in. It returns TRUE when something did not fit. NextNumber then walks the plan with an index
 * owned by the caller, which outlives a rebuild of the tables. The first empty entry marks the end
 * of a table, so leftovers behind it must be cleared.
 */
#include "dialing/NumberPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Numbers = std::vector<CString>;

// The packed entries of a table, checking that everything after them is empty.
Numbers Packed(const PlanTable& table) {
    Numbers entries;
    // The bound is tested before the entry is read, so a full table, which has no empty entry,
    // ends the scan at kPlanSize.
    int i = 0;
    while (i < kPlanSize && !table[i].empty()) entries.push_back(table[i++]);
    for (; i < kPlanSize; ++i) EXPECT_EQ(table[i], "") << "entry " << i << " after the end";
    return entries;
}

Numbers Lines(const CString& prefix, int count) {
    Numbers numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(prefix + afx::Decimal(i));
    return numbers;
}

// The last number gets a line break as well; it must not count as one more entry.
CString Join(const Numbers& numbers) {
    CString text;
    for (const CString& n : numbers) text += n + "\r\n";
    return text;
}

// Settings with the super numbers given as one text per slot.
PlanSettings Settings(const CString& normal, const CString& prefix = "", const CString& s1 = "",
                      const CString& s2 = "", const CString& s3 = "", BOOL retry = FALSE,
                      const CString& after = "") {
    PlanSettings settings;
    settings.normal = normal;
    settings.super[0] = s1;
    settings.super[1] = s2;
    settings.super[2] = s3;
    settings.prefix = prefix;
    settings.retry = retry;
    settings.after = after;
    return settings;
}

struct PlanCase {
    const char* name;
    PlanSettings settings;
    Numbers normal;
    Numbers plan;
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class NumberPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(NumberPlanTest, BuildsTables) {
    const PlanCase& c = GetParam();
    // Static tables stay off the stack and carry the previous case's entries into the next one.
    // Entry 500 lies beyond the end of every case here, so Packed reports the stale text if a
    // build clears only what it fills.
    static PlanTable normal, plan;
    normal[500] = plan[500] = "stale";
    EXPECT_FALSE(BuildNumberPlan(c.settings, normal, plan));
    EXPECT_EQ(Packed(normal), c.normal);
    EXPECT_EQ(Packed(plan), c.plan);
}

// With five numbers a group size of two or three leaves a shorter last group.
const CString kFive = "a\r\nb\r\nc\r\nd\r\ne";

// With retry on, the super block comes before the first number and again after each group of
// "after" numbers: with "2" it precedes a, c and e, with "3 calls" a and d. A value without a
// leading number, or an empty one, puts it before every number. With retry off it comes once, at
// the start. A CR takes the next character with it whatever that is, so the X of "12\rX34" is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Plans, NumberPlanTest,
    ::testing::Values(
        PlanCase{"PrefixOnEveryLine",
                 Settings("12\r\n34\r\n56", "0"),
                 {"012", "034", "056"},
                 {"012", "034", "056"}},
        PlanCase{"BlankLineSkipped", Settings("111\r\n\r\n222\r\n"), {"111", "222"}, {"111", "222"}},
        PlanCase{"BlankLineSkippedWithPrefix",
                 Settings("111\r\n\r\n222\r\n", "9"),
                 {"9111", "9222"},
                 {"9111", "9222"}},
        PlanCase{"NothingTrimmed", Settings(" 12 \r\n\t34", "0"), {"0 12 ", "0\t34"}, {"0 12 ", "0\t34"}},
        PlanCase{"CharacterAfterLoneCrDropped", Settings("12\rX34\r"), {"12", "34"}, {"12", "34"}},
        PlanCase{"Empty", Settings(""), {}, {}},
        PlanCase{"SupersAfterEveryTwo",
                 Settings(kFive, "", "1", "2", "", TRUE, "2"),
                 {"a", "b", "c", "d", "e"},
                 {"1", "2", "a", "b", "1", "2", "c", "d", "1", "2", "e"}},
        PlanCase{"SupersBeforeEveryButFirst",
                 Settings(kFive, "", "1", "2", "", TRUE),
                 {"a", "b", "c", "d", "e"},
                 {"1", "2", "a", "1", "2", "b", "1", "2", "c", "1", "2", "d", "1", "2", "e"}},
        PlanCase{"AfterWithoutNumberIsZero",
                 Settings("a\r\nb", "", "1", "", "", TRUE, "often"),
                 {"a", "b"},
                 {"1", "a", "1", "b"}},
        PlanCase{"AfterLeadingNumber",
                 Settings(kFive, "", "1", "", "", TRUE, "3 calls"),
                 {"a", "b", "c", "d", "e"},
                 {"1", "a", "b", "c", "1", "d", "e"}},
        PlanCase{"RetryOff",
                 Settings(kFive, "", "1", "2", "", FALSE, "2"),
                 {"a", "b", "c", "d", "e"},
                 {"1", "2", "a", "b", "c", "d", "e"}},
        PlanCase{"SupersGetPrefix",
                 Settings("a\r\nb", "0", "1", "2", "", TRUE, "1"),
                 {"0a", "0b"},
                 {"01", "02", "0a", "01", "02", "0b"}},
        PlanCase{"OnlyThirdSuper", Settings("", "", "", "", "3", TRUE), {}, {"3", "3", "3"}}),
    [](const auto& info) { return CString(info.param.name); });

struct SuperCase {
    const char* name;
    CString s1, s2, s3;
    Numbers block;
    friend void PrintTo(const SuperCase& c, std::ostream* os) { *os << c.name; }
};

class SuperBlockTest : public ::testing::TestWithParam<SuperCase> {};

// With no normal numbers and retry off, the plan holds exactly one super block.
TEST_P(SuperBlockTest, CopiesIntoGaps) {
    const SuperCase& c = GetParam();
    static PlanTable normal, plan;
    BuildNumberPlan(Settings("", "", c.s1, c.s2, c.s3), normal, plan);
    EXPECT_EQ(Packed(plan), c.block);
}

// An empty slot takes the number of the next filled slot, and empty slots after the last filled
// one add nothing. So only "2" in the second slot gives 2, 2, while "1" and "3" in the outer slots
// give 1, 3, 3.
INSTANTIATE_TEST_SUITE_P(Blocks, SuperBlockTest,
                         ::testing::Values(SuperCase{"None", "", "", "", {}},
                                           SuperCase{"First", "1", "", "", {"1"}},
                                           SuperCase{"Second", "", "2", "", {"2", "2"}},
                                           SuperCase{"Third", "", "", "3", {"3", "3", "3"}},
                                           SuperCase{"FirstSecond", "1", "2", "", {"1", "2"}},
                                           SuperCase{"FirstThird", "1", "", "3", {"1", "3", "3"}},
                                           SuperCase{"SecondThird", "", "2", "3", {"2", "2", "3"}},
                                           SuperCase{"All", "1", "2", "3", {"1", "2", "3"}}),
                         [](const auto& info) { return CString(info.param.name); });

// The index is a reference, so the position carries over to the caller's next run of calls.
Numbers Dial(const PlanTable& plan, int& index, int calls) {
    Numbers dialed;
    for (int i = 0; i < calls; ++i) dialed.push_back(NextNumber(plan, index));
    return dialed;
}

// The index moves before the entry is read, so starting from 0 the first call gives B. The seven
// calls visit entries 1, 2, 0, 1, 2, 0, 1, which leaves the index at 1.
TEST(NextNumber, StartsAtSecondEntryAndWraps) {
    static PlanTable normal, plan;
    BuildNumberPlan(Settings("A\r\nB\r\nC"), normal, plan);
    int index = 0;
    EXPECT_EQ(Dial(plan, index, 7), (Numbers{"B", "C", "A", "B", "C", "A", "B"}));
    EXPECT_EQ(index, 1);
}

TEST(NextNumber, ShorterPlanAfterEditWrapsToStart) {
    static PlanTable normal, plan;
    BuildNumberPlan(Settings("A\r\nB\r\nC\r\nD\r\nE"), normal, plan);
    int index = 0;
    EXPECT_EQ(Dial(plan, index, 3), (Numbers{"B", "C", "D"}));
    // The index stays at 3 from dialling D. The next step reaches entry 4, which is empty in the
    // three-number plan, so dialling starts over at X.
    BuildNumberPlan(Settings("X\r\nY\r\nZ"), normal, plan);
    EXPECT_EQ(Dial(plan, index, 4), (Numbers{"X", "Y", "Z", "X"}));
}

// The wrap must not go on looking for a filled entry: it gives an empty number and leaves the
// index at 0.
TEST(NextNumber, EmptyPlanGivesEmptyNumber) {
    static PlanTable normal, plan;
    BuildNumberPlan(Settings(""), normal, plan);
    int index = 0;
    EXPECT_EQ(Dial(plan, index, 2), (Numbers{"", ""}));
    EXPECT_EQ(index, 0);
}

TEST(NextNumber, FullTableWrapsAfterLastEntry) {
    static PlanTable normal, plan;
    BuildNumberPlan(Settings(Join(Lines("n", kPlanSize))), normal, plan);
    // One step reaches the last entry, 998. A full table has no empty entry to stop at, so the
    // next step must wrap on the table's size.
    int index = kPlanSize - 2;
    EXPECT_EQ(Dial(plan, index, 2), (Numbers{"n998", "n0"}));
}

// Exactly kPlanSize numbers fit and return FALSE; five more return TRUE, and the surplus is cut
// from the end of both tables.
TEST(NumberPlanCap, KeepsFirst999NormalNumbers) {
    static PlanTable normal, plan;
    EXPECT_FALSE(BuildNumberPlan(Settings(Join(Lines("n", kPlanSize))), normal, plan));
    // The prefix 0 joins the n of each line, so the expected entries start with 0n.
    const Numbers all = Lines("0n", kPlanSize + 5);
    EXPECT_TRUE(BuildNumberPlan(Settings(Join(Lines("n", kPlanSize + 5)), "0"), normal, plan));
    const Numbers kept(all.begin(), all.begin() + kPlanSize);
    EXPECT_EQ(Packed(normal), kept);
    EXPECT_EQ(Packed(plan), kept);
}

// With retry on and no group size, each number takes two entries. 499 numbers need 998 and fit;
// 500 need 1000, one too many, so the plan loses its last entry, n499, while the normal table
// still holds all 500.
TEST(NumberPlanCap, SuperBlocksBeyond999AreDropped) {
    // One super number before each of n normal numbers: 2n entries.
    auto expected = [](int n) {
        Numbers plan;
        for (int k = 0; k < n; ++k) {
            plan.push_back("S");
            plan.push_back("n" + afx::Decimal(k));
        }
        return plan;
    };
    static PlanTable normal, plan;
    EXPECT_FALSE(BuildNumberPlan(Settings(Join(Lines("n", 499)), "", "S", "", "", TRUE), normal, plan));
    EXPECT_EQ(Packed(plan), expected(499));
    EXPECT_TRUE(BuildNumberPlan(Settings(Join(Lines("n", 500)), "", "S", "", "", TRUE), normal, plan));
    Numbers capped = expected(500);
    capped.resize(kPlanSize);
    EXPECT_EQ(Packed(plan), capped);
    EXPECT_EQ(Packed(normal).size(), 500u);
}

}  // namespace
