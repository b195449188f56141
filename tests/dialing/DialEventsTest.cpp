/*
 * Checks how a dial notification becomes a logged event and how that event's text is then sorted
 * into a class that decides what follows. DialEventFor takes the connection state, the error code
 * and a lookup for platform texts, and gives a text with a hang-up flag or nothing. ClassifyEvent
 * sees only the text, so the wording is the link between the two and a changed word changes the
 * class. The tests pass their own lookup in place of the platform's.
 */
#include "dialing/DialEvents.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/ras/RasApi.h"

namespace {

// Stands in for the platform's error texts.
PlatformErrorText Texts(std::map<DWORD, CString> texts) {
    // The map is captured by value because the returned function outlives the parameter. An
    // unknown code returns FALSE and leaves text untouched.
    return [texts](DWORD code, CString& text) {
        auto it = texts.find(code);
        if (it == texts.end()) return FALSE;
        text = it->second;
        return TRUE;
    };
}

struct CodeCase {
    DWORD code;
    const char* text;
    EventClass eventClass;
    friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.code; }
};

class FailureTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FailureTest, TextAndClass) {
    const CodeCase& c = GetParam();
    // For code 676 both pairs have the same key; the expected text relies on the first one being
    // kept.
    const auto event = DialEventFor(RASCS_ConnectDevice, c.code,
                                    Texts({{676, "The line is busy."}, {c.code, "Platform text."}}));
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->text, c.text);
    EXPECT_TRUE(event->hangUp);
    EXPECT_EQ(ClassifyEvent(event->text), c.eventClass);
}

// Apart from 676 and 691, the expected text differs from what the lookup offers, so these codes
// must bring their own wording. Code 691 takes the platform's text, which no class recognises, and
// ends as Other.
INSTANTIATE_TEST_SUITE_P(
    Codes, FailureTest,
    ::testing::Values(CodeCase{692, "Hardware failure or no dial tone.", EventClass::NoDialTone},
                      CodeCase{680, "There is no dial tone.", EventClass::NoDialTone},
                      CodeCase{629, "Disconnect by remote server.", EventClass::Redial},
                      CodeCase{635, "Unknown error.", EventClass::Redial},
                      CodeCase{638, "The request has timed out.", EventClass::Redial},
                      CodeCase{645, "Internal authentication error.", EventClass::Redial},
                      CodeCase{650, "The Remote Access server is not responding.", EventClass::Redial},
                      CodeCase{678, "There is no answer.", EventClass::Redial},
                      CodeCase{676, "The line is busy.", EventClass::Redial},
                      CodeCase{691, "Platform text.", EventClass::Other}));

TEST(DialEventFor, ConnectedWithoutHangUp) {
    const auto event = DialEventFor(RASCS_Connected, 0, Texts({}));
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->text, "Connected");
    EXPECT_FALSE(event->hangUp);
    EXPECT_EQ(ClassifyEvent(event->text), EventClass::Connected);
}

// Code 631 yields no event even though the lookup has a text for it, and a state change with code
// 0 yields none even when it is RASCS_Disconnected.
TEST(DialEventFor, NothingForProgressOrOwnHangUp) {
    const auto platform = Texts({{631, "The port was disconnected by the user."}});
    EXPECT_FALSE(DialEventFor(RASCS_ConnectDevice, 0, platform).has_value());
    EXPECT_FALSE(DialEventFor(RASCS_Disconnected, 0, platform).has_value());
    EXPECT_FALSE(DialEventFor(RASCS_ConnectDevice, 631, platform).has_value());
}

// A lookup that fails and one that succeeds with an empty text must give the same fallback, which
// carries the code in parentheses.
TEST(DialEventFor, UndefinedWhenPlatformHasNoText) {
    for (const auto& platform : {Texts({}), Texts({{718, ""}})}) {
        const auto event = DialEventFor(RASCS_ConnectDevice, 718, platform);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->text, "Undefined RAS Dial Error (718).");
        EXPECT_TRUE(event->hangUp);
        EXPECT_EQ(ClassifyEvent(event->text), EventClass::Other);
    }
}

TEST(DialErrorText, PlatformTextOrUndefined) {
    EXPECT_EQ(DialErrorText(623, Texts({{623, "Cannot find the phonebook entry."}})),
              "Cannot find the phonebook entry.");
    EXPECT_EQ(DialErrorText(623, Texts({})), "Undefined RAS Dial Error (623).");
    // A null lookup counts as having no text.
    EXPECT_EQ(DialErrorText(623, nullptr), "Undefined RAS Dial Error (623).");
    EXPECT_EQ(UndefinedDialErrorText(0), "Undefined RAS Dial Error (0).");
}

// The samples miss a known text by letter case, an extra space or a missing full stop, and must
// not match. Only the empty text has a class of its own.
TEST(ClassifyEvent, ExactComparison) {
    EXPECT_EQ(ClassifyEvent(""), EventClass::Empty);
    for (const char* text : {"connected", "Connected ", "There is no dial tone", "the line is busy.",
                             " There is no answer.", "Time out."}) {
        EXPECT_EQ(ClassifyEvent(text), EventClass::Other) << text;
    }
}

}  // namespace
