/*
 * Checks that NextElapsed adds one second to a minutes:seconds text, with minutes running on past
 * 59 instead of turning into hours.
 */
#include "dialing/ElapsedCounter.h"

#include <gtest/gtest.h>

namespace {

TEST(NextElapsed, OneSecondMore) {
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"0:00", "0:01"},  {"0:08", "0:09"},   {"0:09", "0:10"},     {"0:59", "1:00"},
        {"9:59", "10:00"}, {"59:59", "60:00"}, {"123:45", "123:46"},
    };
    for (const auto& c : cases) EXPECT_EQ(NextElapsed(c.from), c.to) << c.from;
}

// Malformed text counts as 0:00, so one tick gives 0:01. Seconds above 59 and minutes too large to
// hold are malformed too.
TEST(NextElapsed, TextThatIsNoCounterStartsFromZero) {
    for (const char* text : {"", "abc", "5", ":30", "1:", "1:60", "1:75", "-1:00", " 1:00", "1:00 ", "1:0x",
                             "99999999999999999999:00"}) {
        EXPECT_EQ(NextElapsed(text), "0:01") << '"' << text << '"';
    }
}

TEST(NextElapsed, TenMinutesOfTicks) {
    CString elapsed = "0:00";
    for (int i = 0; i < 600; ++i) elapsed = NextElapsed(elapsed);
    EXPECT_EQ(elapsed, "10:00");
}

}  // namespace
