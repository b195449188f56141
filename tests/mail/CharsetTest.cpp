// Conversion to UTF-8: what comes out is always text a reader takes.
#include <gtest/gtest.h>

#include "platform/text/Charset.h"

TEST(Charset, GivesWellFormedUtf8OrNothing) {
    const struct {
        const char* set;
        std::string bytes;
        bool converts;
        std::string utf8;
    } cases[] = {
        {"UCS-4", std::string("\0\0\0A\0\0\0\xE9", 8), true, "A\xC3\xA9"},
        // Values above U+10FFFF, which the converter writes in the old
        // six-byte form, are each one replacement character.
        {"UCS-4", std::string("\x21\xB5\x95\x00", 4), true, "\xEF\xBF\xBD"},
        {"10646-1:1993", std::string("\x7F\xFF\xFF\xFF\0\0\0B", 8), true,
         "\xEF\xBF\xBD"
         "B"},
        {"ISO-8859-1", "Gr\xFC\xDF", true, "Gr\xC3\xBC\xC3\x9F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        std::string out = "untouched";
        EXPECT_EQ(text::ToUtf8(c.set, c.bytes, out), c.converts);
        EXPECT_EQ(out, c.converts ? c.utf8 : "untouched");
    }
}

// A converter is reused within a thread: each conversion starts from the
// set's first state, whatever the one before left it in, and one that failed
// leaves no trace either.
TEST(Charset, EachConversionStartsAfresh) {
    std::string out;
    // Shifted into JIS X 0208 and never back: the next text is ASCII again.
    ASSERT_TRUE(text::ToUtf8("ISO-2022-JP", "\x1B$B$3", out));
    EXPECT_EQ(out, "\xE3\x81\x93");
    ASSERT_TRUE(text::ToUtf8("ISO-2022-JP", "abc", out));
    EXPECT_EQ(out, "abc");
    EXPECT_FALSE(text::ToUtf8("ISO-2022-JP", "\x1B$B\xFF\xFF", out));
    ASSERT_TRUE(text::ToUtf8("ISO-2022-JP", "abc", out));
    EXPECT_EQ(out, "abc");
    // UTF-8 that is not well-formed still goes to the converter, which refuses it.
    EXPECT_FALSE(text::ToUtf8("utf-8", "\xED\xA0\x80", out));
    ASSERT_TRUE(text::ToUtf8("UTF8", "caf\xC3\xA9", out));
    EXPECT_EQ(out, "caf\xC3\xA9");
}
