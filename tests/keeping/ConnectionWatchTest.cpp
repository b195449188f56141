// The connection watch of timer 9 after a drop, with and without the
// service's reconnect prompt and keep-connection; the watch while a call is
// under way; the dial-tone wait of timer 18.
#include <gtest/gtest.h>

#include "dialing/ConnectionState.h"
#include "keeping/KeepingFixture.h"
#include "platform/ras/ReconnectPrompt.h"
#include "res/ResourceIds.h"

namespace {

using namespace keeping_test;

constexpr clk::Ms kWatchPeriod = 10000;
constexpr clk::Ms kRelease = 1000;  // a hung-up call's port is free this long after
constexpr clk::Ms kLineFreePoll = 300;

struct DropCase {
    const char* name;
    bool prompt;
    bool keep;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

const DropCase kDrops[] = {
    {"PromptKeepOn", true, true},
    {"NoPromptKeepOn", false, true},
    {"PromptKeepOff", true, false},
};

class Drop : public ::testing::TestWithParam<DropCase> {};

TEST_P(Drop, TheWatchClosesThePromptAndRedialsOnlyWhenKeeping) {
    const DropCase& c = GetParam();
    Scenario s;
    // Every call drops 5 s after it connected.
    Configure(s,
              std::string("calls = connect\nonline-for = 5\nprompt = ") + (c.prompt ? "yes" : "no") + "\n");
    s.SetNumber(settings::kKeepOnline, c.keep);
    s.Run([&](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        s.Advance(5500);  // the line has dropped
        ASSERT_FALSE(s.dlg().IsConnected(0));
        EXPECT_EQ(::FindWindowA(nullptr, kReconnectPromptTitle) != nullptr, c.prompt);
        const std::size_t linesAtDrop = s.LogLines().size();
        s.Advance(kWatchPeriod);  // the watch has looked

        EXPECT_FALSE(::FindWindowA(nullptr, kReconnectPromptTitle));
        std::vector<std::string> lines = s.LogLines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(linesAtDrop));
        if (!c.keep) {
            EXPECT_EQ(lines, std::vector<std::string>{});
            EXPECT_EQ(s.Caption(), "QuorLine Offline ");
            EXPECT_TRUE(s.TimerRunning(9));
            s.Advance(3 * kWatchPeriod);
            EXPECT_EQ(Count(s.Log(), "Dialing "), 1);
            return;
        }
        ASSERT_FALSE(lines.empty());
        // The watch logs only when it closed a prompt; then comes the new call.
        EXPECT_EQ(lines.front(), c.prompt ? "Reconnecting to server..." : "Dialing 111 ...... ");
        s.Advance(1000);
        EXPECT_EQ(Count(s.Log(), "Dialing 111"), 2);
        EXPECT_EQ(Count(s.Log(), "Connected to Internet.\r\n"), 2);
        EXPECT_EQ(s.TimerPeriod(9), kWatchPeriod);  // watching again
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, Drop, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

// The reconnect waits until the dropped call's port is free: dialling at once
// would find the entry's port still taken.
TEST(Drop, TheNewCallIsPlacedOnceTheOldHandleIsGone) {
    Scenario s;
    Configure(s, "calls = connect\nonline-for = 5\nprompt = yes\n");
    s.SetNumber(settings::kKeepOnline, 1);
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        ASSERT_TRUE(s.AdvanceUntilLog("Reconnecting to server...\r\n", 5000 + kWatchPeriod));
        clk::Ms reconnect = s.clock().Now();
        EXPECT_EQ(s.Timers(), std::vector<UINT_PTR>{11});
        ASSERT_TRUE(s.AdvanceUntilLog("Reconnecting to server...\r\nDialing 111", 3000));
        clk::Ms waited = s.clock().Now() - reconnect;
        EXPECT_GE(waited, kRelease);
        EXPECT_LE(waited, kRelease + kLineFreePoll);
        EXPECT_EQ(s.Log().find("port is in use"), std::string::npos);
    });
}

// While a call is under way the watch does nothing at all; idle, it closes
// the prompt and redials.
TEST(ConnectionWatch, IdleWhileDiallingElseClosesThePromptAndRedials) {
    Scenario s;
    Configure(s);
    s.SetNumber(settings::kKeepOnline, 0);
    s.Run([](Scenario& s) {
        s.SetNumber(settings::kKeepOnline, 1);
        s.dlg().m_keepOnline = 1;
        ras::ReconnectPrompt::Open("Net");
        HWND prompt = ::FindWindowA(nullptr, kReconnectPromptTitle);
        ASSERT_TRUE(prompt);
        s.dlg().SetWindowText("caption of the test");
        s.dlg().m_dialing = 1;
        ::SendMessageA(s.dlg().m_hWnd, WM_TIMER, 9, 0);
        s.clock().Settle();
        EXPECT_EQ(s.Caption(), "caption of the test");
        EXPECT_EQ(::FindWindowA(nullptr, kReconnectPromptTitle), prompt);
        EXPECT_FALSE(s.TimerRunning(11));
        EXPECT_EQ(s.Log(), "");

        s.dlg().m_dialing = 0;  // the same tick when idle: prompt closed, redial
        ::SendMessageA(s.dlg().m_hWnd, WM_TIMER, 9, 0);
        s.clock().Settle();
        EXPECT_FALSE(::FindWindowA(nullptr, kReconnectPromptTitle));
        EXPECT_EQ(s.Caption(), "QuorLine Offline ");
        EXPECT_EQ(s.LogLines(), std::vector<std::string>{"Reconnecting to server..."});
        EXPECT_EQ(s.Timers(), (std::vector<UINT_PTR>{11, 14}));

        // Minimised, the caption says what happens.
        ::ShowWindow(s.dlg().m_hWnd, SW_MINIMIZE);
        ras::ReconnectPrompt::Open("Net");
        ::SendMessageA(s.dlg().m_hWnd, WM_TIMER, 9, 0);
        s.clock().Settle();
        EXPECT_EQ(s.Caption(), "QuorLine Reconnect...");
        EXPECT_EQ(s.LogLines().size(), 2u);
    });
}

// A wait stopped after two ticks and started again lasts three full ticks.
TEST(DialToneWait, AWaitStartedAgainLastsThreeFullTicks) {
    Scenario s;
    Configure(s, "calls = no-dialtone\n");
    s.SetNumber(settings::kKeepOnline, 1);
    s.Run([](Scenario& s) {
        ASSERT_TRUE(s.AdvanceUntilLog("Wait 3 minutes for dial tone.\r\n", 3000));  // dialled at start-up
        EXPECT_EQ(s.TimerPeriod(18), 60000);
        EXPECT_FALSE(s.TimerRunning(9));
        s.Advance(2 * 60000 + 500);
        s.Command(ids::kStop);  // its button is off while waiting
        s.Click(ids::kStart);
        ASSERT_TRUE(
            s.AdvanceUntilLog("Stop!\r\nDialing 111 ...... \r\nThere is no dial tone.\r\n"
                              "Wait 3 minutes for dial tone.\r\n",
                              3000));
        clk::Ms waitStarted = s.clock().Now();
        EXPECT_FALSE(
            s.AdvanceUntilLog("Wait 3 minutes for dial tone.\r\nDialing", 3 * 60000 + kLineFreePoll - 1));
        ASSERT_TRUE(s.AdvanceUntilLog("Wait 3 minutes for dial tone.\r\nDialing", 1));
        EXPECT_EQ(s.clock().Now() - waitStarted, 3 * 60000 + kLineFreePoll);
    });
}

}  // namespace
