/*
 * Checks how a raw header block becomes the text shown to the user: finding a header, unfolding
 * it, decoding its encoded words, then cleaning and shortening the result. Tables of literal bytes
 * go through HeaderText for the whole path or through DecodeEncodedWords for the words alone, and
 * the first field of a row names it in a failure. One test compares step counts from DecodeSteps
 * as well as text.
 */
#include "mail/MailHeaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// block and shown are CString, not char pointers, so that a row can hold a NUL byte by giving its
// length, as the control bytes row does with 25.
struct HeaderCase {
    const char* what;
    CString block;
    const char* name;
    CString shown;
};

// Some rows fix the order of the steps. Control bytes are replaced after decoding: an encoded CR
// LF comes out as two blanks, one for each byte. Trimming comes later still, so the 0x7F that ends
// the control bytes row leaves no blank behind.
TEST(MailHeaders, FindsTheFirstHeaderOfTheBlockWhateverItsCase) {
    const HeaderCase cases[] = {
        {"plain", "From: Ann <ann@example.org>\r\nSubject: Hello\r\n\r\n", "From", "Ann <ann@example.org>"},
        {"lower-case name", "from: bob@example.net\r\nsubject: quiet\r\n", "From", "bob@example.net"},
        {"upper-case name", "SUBJECT: LOUD\r\n", "Subject", "LOUD"},
        {"no blank after the colon", "Subject:Tight\r\n", "Subject", "Tight"},
        {"blanks and tabs after the colon", "Subject: \t  Spaced out  \r\n", "Subject", "Spaced out"},
        {"blank before the colon", "Subject : Odd\r\n", "Subject", "Odd"},
        {"folded", "Subject: A long\r\n subject\r\n\tline\r\nTo: x\r\n", "Subject", "A long subject line"},
        {"first one wins", "From: First\r\nFrom: Second\r\n", "From", "First"},
        {"a fold belongs to its own header", "To: a\r\n b\r\nFrom: c\r\n d\r\n", "From", "c d"},
        {"the body is not searched", "To: x\r\n\r\nSubject: in the body\r\n", "Subject", ""},
        {"names are whole", "Subject-Line: no\r\nFromage: no\r\n", "Subject", ""},
        {"line feeds alone", "To: x\nSubject: Unix\n\n", "Subject", "Unix"},
        {"empty value", "Subject:\r\nFrom: a\r\n", "Subject", ""},
        {"no headers at all", "", "From", ""},
        {"control bytes become blanks",
         CString("Subject: one\rtwo\0three\x7f"
                 "\r\n",
                 25),
         "Subject", "one two three"},
        {"encoded words are decoded", "Subject: =?UTF-8?B?SGVsbG8gV8O2cmxk?=\r\n", "Subject",
         "Hello W\xC3\xB6rld"},
        {"a decoded line break cannot forge a line", "Subject: =?UTF-8?Q?one=0D=0ATo:_x?=\r\n", "Subject",
         "one  To: x"},
    };
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(mail::HeaderText(c.block, c.name), c.shown) << c.what;
        // Looked for with others in one pass, it is the same.
        const char* const names[] = {"To", c.name, CString(c.name) == "From" ? "Subject" : "From"};
        // The tested name sits between two others, so a result stored in the wrong slot shows up.
        // The third name becomes Subject when From is tested, which keeps the three distinct.
        CString shown[3];
        mail::HeaderTexts(c.block, names, 3, shown);
        EXPECT_EQ(shown[1], c.shown) << c.what;
        for (int i : {0, 2})
            EXPECT_EQ(shown[i], mail::HeaderText(c.block, names[i])) << c.what << " " << names[i];
    }
}

TEST(MailHeaders, TellsAMissingHeaderFromAnEmptyOne) {
    // The marker shows whether FindHeader wrote to its output: a missing header must leave it
    // alone, while a blank one returns true and empties it. HeaderText gives an empty string for
    // both.
    CString value = "kept";
    EXPECT_FALSE(mail::FindHeader("To: x\r\n", "Subject", value));
    EXPECT_EQ(value, "kept");
    EXPECT_TRUE(mail::FindHeader("Subject: \r\n", "Subject", value));
    EXPECT_EQ(value, "");
}

struct WordCase {
    const char* what;
    const char* written;
    // Null in the table of words that stay as written, where the input is also the expected
    // result.
    const char* decoded;
};

// Neighbouring words of one charset must have their bytes joined before conversion: =C3 and =A9
// are each invalid UTF-8 alone but make one character together. Base64 without padding passes when
// its digits fill whole bytes, as three digits carry 18 bits, enough for two.
TEST(MailHeaders, DecodesEncodedWordsInTheCommonCharsets) {
    const WordCase cases[] = {
        {"Q, ISO-8859-1", "=?ISO-8859-1?Q?J=F6rg_M=FCller?= <jm@example.de>",
         "J\xC3\xB6rg M\xC3\xBCller <jm@example.de>"},
        {"lower-case charset and encoding", "=?iso-8859-1?q?caf=E9?=", "caf\xC3\xA9"},
        {"ISO-8859-2", "=?ISO-8859-2?Q?=A9koda?=", "\xC5\xA0koda"},
        {"ISO-8859-15", "=?ISO-8859-15?Q?=A4_5?=", "\xE2\x82\xAC 5"},
        {"Windows-1250", "=?windows-1250?Q?=8Akoda?=", "\xC5\xA0koda"},
        {"Windows-1251", "=?windows-1251?B?z/Do4uXy?=", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"Windows-1252", "=?Windows-1252?Q?=80_5?=", "\xE2\x82\xAC 5"},
        {"KOI8-R", "=?KOI8-R?B?8NLJ18XU?=", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"US-ASCII", "=?US-ASCII?Q?plain_text?=", "plain text"},
        {"B without padding", "=?UTF-8?B?w6k?=", "\xC3\xA9"},
        {"language tag", "=?UTF-8*en?Q?hi?=", "hi"},
        {"blanks between words go", "=?UTF-8?B?w6k=?=  \t =?UTF-8?B?w6k=?=", "\xC3\xA9\xC3\xA9"},
        {"a character split over two words", "=?UTF-8?Q?=C3?= =?UTF-8?Q?=A9?=", "\xC3\xA9"},
        {"words of two charsets", "=?ISO-8859-1?Q?=E9?= =?UTF-8?Q?=C3=A9?=", "\xC3\xA9\xC3\xA9"},
        {"text between words stays", "=?UTF-8?Q?a?= b =?UTF-8?Q?c?=", "a b c"},
        {"text around a word stays", "Re: =?UTF-8?Q?caf=C3=A9?= ok", "Re: caf\xC3\xA9 ok"},
        {"plain text", "Just text = ? ?= here", "Just text = ? ?= here"},
    };
    for (const WordCase& c : cases) {
        EXPECT_EQ(mail::DecodeEncodedWords(c.written), c.decoded) << c.what;
    }
}

TEST(MailHeaders, KnowsEveryCharsetMailersCommonlyUse) {
    std::vector<std::string> sets = {"UTF-8",        "US-ASCII",     "KOI8-R",
                                     "Windows-1250", "Windows-1251", "Windows-1252"};
    for (int n = 1; n <= 15; ++n) {
        if (n != 12) sets.push_back("ISO-8859-" + std::to_string(n));  // there is no part 12
    }
    // Six names and fourteen ISO-8859 parts, each in Q and in B. The text is ASCII, so this shows
    // that a charset is accepted, not that its upper half is mapped correctly.
    for (const std::string& set : sets) {
        EXPECT_EQ(mail::DecodeEncodedWords("=?" + set + "?Q?ok?="), "ok") << set;
        EXPECT_EQ(mail::DecodeEncodedWords("=?" + set + "?B?b2s=?="), "ok") << set;
    }
}

// A word is decoded whole or not at all: one bad escape, base64 character or byte keeps all of it,
// markers included. Five base64 digits fail because the last one carries 6 bits, too few for a
// byte.
TEST(MailHeaders, LeavesAWordThatCannotBeDecodedAsWritten) {
    const WordCase cases[] = {
        {"unknown charset", "=?X-NO-SUCH-SET?Q?a?=", nullptr},
        {"not base64", "=?UTF-8?B?w6@k?=", nullptr},
        {"base64 cut short", "=?UTF-8?B?w6kx2?=", nullptr},
        {"bad hex in Q", "=?UTF-8?Q?=ZZ?=", nullptr},
        {"Q escape cut short", "=?UTF-8?Q?a=C?=", nullptr},
        {"bytes that are not UTF-8", "=?UTF-8?Q?=FF=FE?=", nullptr},
        {"eight bits in US-ASCII", "=?US-ASCII?Q?=E9?=", nullptr},
        {"unknown encoding", "=?UTF-8?X?abc?=", nullptr},
        {"no end", "=?UTF-8?Q?abc", nullptr},
        {"no charset", "=??Q?abc?=", nullptr},
        {"a conversion suffix is no charset", "=?UTF-8//IGNORE?Q?=FF?=", nullptr},
        {"blank inside", "=?UTF-8?Q?a b?=", nullptr},
    };
    for (const WordCase& c : cases) {
        EXPECT_EQ(mail::DecodeEncodedWords(c.written), c.written) << c.what;
    }
    // The good word beside a bad one is still decoded, and the blank between
    // them stays, since one of them is not an encoded word.
    EXPECT_EQ(mail::DecodeEncodedWords("=?UTF-8?Q?=FF?= =?UTF-8?Q?ok=21?="), "=?UTF-8?Q?=FF?= ok!");
}

TEST(MailHeaders, DecodingCostsNoMoreThanTheHeaderIsLong) {
    // Unclosed words used to send a search for "?=" to the end of the value
    // from every "=?": a megabyte of them took minutes. The cost is counted,
    // not timed: eight times the text must cost about eight times the steps,
    // where a search from every word to the end costs sixty-four times.
    const char* const units[] = {"=?a?q?x", "=?", "=?a?", "=?a?q?", "=?a?b?x?", "=?a?q?x?= "};
    for (const char* unit : units) {
        // DecodeSteps is a running total, so the cost of a call is the difference around it.
        // Building the value may overshoot length by up to nine characters, too few to matter.
        auto steps = [unit](size_t length) {
            CString value;
            while (value.size() < length) value += unit;
            const size_t before = mail::DecodeSteps();
            mail::DecodeEncodedWords(value);
            return mail::DecodeSteps() - before;
        };
        const size_t small = steps(4 * 1024), large = steps(32 * 1024);
        EXPECT_GT(small, 0u) << unit;
        EXPECT_LT(large, 12 * small) << unit << ": " << small << " steps, then " << large;
    }
    CString unclosed;
    while (unclosed.size() < 4096) unclosed += "=?a?q?x";
    EXPECT_EQ(mail::DecodeEncodedWords(unclosed), unclosed);
    // Words longer than the 75 characters mailers should keep to still decode.
    CString longWord = "=?UTF-8?Q?";
    // Makes a single word of 1212 characters: 10 to open it, 1200 of escapes and 2 to close it.
    for (int i = 0; i < 200; ++i) longWord += "=C3=A9";
    EXPECT_EQ(mail::DecodeEncodedWords(longWord + "?="), [] {
        CString e;
        for (int i = 0; i < 200; ++i) e += "\xC3\xA9";
        return e;
    }());
}

// A value that is not valid UTF-8 is read as Latin-1, one character for each byte, so the
// surrogate form ED A0 80 becomes three two-byte characters. Unicode line separators turn into
// blanks like CR and LF do.
TEST(MailHeaders, ShowsOnlyValidUtf8OnOneLine) {
    const HeaderCase cases[] = {
        {"UCS-4 above U+10FFFF", "Subject: =?UCS-4?B?AAAAQX////8AAABC?=\r\n", "Subject",
         "A\xEF\xBF\xBD"
         "B"},
        {"raw Latin-1", "From: J\xF6rg M\xFCller\r\n", "From", "J\xC3\xB6rg M\xC3\xBCller"},
        {"raw UTF-8 stays", "From: J\xC3\xB6rg\r\n", "From", "J\xC3\xB6rg"},
        {"raw surrogate form", "Subject: a\xED\xA0\x80z\r\n", "Subject", "a\xC3\xAD\xC2\xA0\xC2\x80z"},
        {"a word that fails stays, as Latin-1", "Subject: =?X-NONE?Q?\xE9?=\r\n", "Subject",
         "=?X-NONE?Q?\xC3\xA9?="},
        {"line separators", "Subject: =?UTF-8?Q?a=E2=80=A8b=E2=80=A9c=C2=85d?=\r\n", "Subject", "a b c d"},
        {"raw line separator", "Subject: one\xE2\x80\xA8two\r\n", "Subject", "one two"},
    };
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(mail::HeaderText(c.block, c.name), c.shown) << c.what;
    }
}

TEST(MailHeaders, CutsALongFieldOnACharacterBoundary) {
    // The single-byte first character puts the character boundaries at odd lengths, so a cut at an
    // even limit would split a two-byte character.
    CString subject = "a";
    while (subject.size() < 1024 * 1024) subject += "\xC3\xA9";
    const CString shown = mail::HeaderText("Subject: " + subject + "\r\n", "Subject");
    ASSERT_EQ(shown.size(), mail::kLongestShown - 1);  // the next "\xC3\xA9" would not fit
    EXPECT_EQ(shown, subject.substr(0, mail::kLongestShown - 1));
    // A blank at the cut is not left at the end.
    EXPECT_EQ(mail::HeaderText("Subject: " + CString(mail::kLongestShown - 1, 'x') + "  y\r\n", "Subject"),
              CString(mail::kLongestShown - 1, 'x'));
}

}  // namespace
