// The three switch commands, chosen from the main menu and from the tray
// popup: the log line, the member, the stored setting, the switch's timer and
// the main menu's mark, which the next popup copies.
#include <gtest/gtest.h>
#include <algorithm>

#include "keeping/KeepingFixture.h"
#include "platform/ras/Service.h"
#include "res/ResourceIds.h"

namespace {

using namespace keeping_test;

struct SwitchCase {
    const char* name;
    UINT command;
    BOOL CMainDlg::*member;
    const char* setting;
    UINT timer;  // 0: none of its own
    long period;
    const char* enabled;
    const char* disabled;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

const SwitchCase kSwitches[] = {
    {"KeepConnection", ids::kCmdKeepOnline, &CMainDlg::m_keepOnline, settings::kKeepOnline, 0, 0,
     "Setting: Enable Keep Online.", "Setting: Disable Keep Online. "},
    {"KeepIcq", ids::kCmdKeepIcq, &CMainDlg::m_keepIcq, settings::kKeepIcqAlive, 10, 7000,
     "Setting: Enable Keep ICQ Online.", "Setting: Disable Keep ICQ Online. "},
    {"EnableCheckEmail", ids::kCmdEnableCheck, &CMainDlg::m_checkOnline, settings::kCheckEmail, 12, 60000,
     "Setting: Enable Checking Email.", "Setting: Disable Checking Email. "},
};

class Switches : public ::testing::TestWithParam<SwitchCase> {};

// Chooses the command from the tray popup; returns whether the popup showed it checked.
bool ChooseFromPopup(Scenario& s, UINT command) {
    s.modals().Answer(modal::Kind::PopupMenu, static_cast<int>(command));
    ::SendMessageA(s.dlg().m_hWnd, WM_TRAYNOTIFY, ids::kIcon, WM_RBUTTONUP);
    s.clock().Settle();
    const modal::Event& popup = s.modals().events().back();
    EXPECT_EQ(popup.kind, modal::Kind::PopupMenu);
    auto at = std::find(popup.itemIds.begin(), popup.itemIds.end(), command);
    return at != popup.itemIds.end() && popup.itemChecked[at - popup.itemIds.begin()];
}

// others: the timers that run besides the switch's own, which stay as they are.
void ExpectState(Scenario& s, const SwitchCase& c, bool on, const char* line,
                 std::vector<UINT_PTR> others = {9, 14}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(s.LogLines().back(), line);
    EXPECT_EQ(s.dlg().*c.member, on ? 1 : 0);
    EXPECT_EQ(Setting(c.setting), on ? 1u : 0u);
    EXPECT_EQ(MainMenuChecked(s, c.command), on);
    if (c.timer && on) others.push_back(c.timer);
    std::sort(others.begin(), others.end());
    EXPECT_EQ(s.Timers(), others);
    if (c.timer && on) {
        EXPECT_EQ(s.TimerPeriod(c.timer), c.period);
    }
}

TEST_P(Switches, FromTheMainMenuOnThenOff) {
    const SwitchCase& c = GetParam();
    Scenario s;
    s.Run([&](Scenario& s) {
        s.Command(c.command);
        ExpectState(s, c, true, c.enabled);
        s.Command(c.command);
        ExpectState(s, c, false, c.disabled);
        EXPECT_EQ(s.LogLines().size(), 2u);
    });
}

// The popup copies the main menu's mark, and its choice flips that mark.
TEST_P(Switches, FromThePopupTheMarkFollowsInBothMenus) {
    const SwitchCase& c = GetParam();
    Scenario s;
    s.Run([&](Scenario& s) {
        EXPECT_FALSE(ChooseFromPopup(s, c.command));
        ExpectState(s, c, true, c.enabled);
        EXPECT_TRUE(ChooseFromPopup(s, c.command));
        ExpectState(s, c, false, c.disabled);
        EXPECT_FALSE(ChooseFromPopup(s, c.command));
        ExpectState(s, c, true, c.enabled);
    });
}

// A switch stored as on starts marked; the first command turns it off, the
// second on again.
TEST_P(Switches, StoredOnTwiceEndsOnAgain) {
    const SwitchCase& c = GetParam();
    Scenario s;
    s.SetNumber(c.setting, 1);
    s.Run([&](Scenario& s) {
        ASSERT_TRUE(MainMenuChecked(s, c.command));
        // Keep-connection stored on dials at start-up (timer 11).
        std::vector<UINT_PTR> others = s.Timers();
        std::erase(others, c.timer);
        s.Command(c.command);
        ExpectState(s, c, false, c.disabled, others);
        s.Command(c.command);
        ExpectState(s, c, true, c.enabled, others);
    });
}

INSTANTIATE_TEST_SUITE_P(Menus, Switches, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

// Keep ICQ switched while a dial request waits on timer 11: the request is
// made again after the flip, so the dial it stands for still comes.
struct WaitCase {
    const char* name;
    const char* calls;  // the entry's calls
    bool keepOnline;
    void (*reach)(Scenario& s);  // until timer 11 waits
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

bool UntilDialRequest(Scenario& s, clk::Ms within) {
    const clk::Ms limit = s.clock().Now() + within;
    while (!s.TimerRunning(11) && s.clock().Step(limit)) {
    }
    return s.TimerRunning(11);
}

const WaitCase kWaits[] = {
    {"ReconnectAfterADrop", "calls = connect\n", true,
     [](Scenario& s) {
         s.Click(ids::kStart);
         ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
         ASSERT_EQ(ras::Service::Get().Drop(s.dlg().m_hRasConn), 0u);
         ASSERT_TRUE(UntilDialRequest(s, 12000)) << s.Log();
     }},
    {"CheckNowDial", "calls = connect\n", false,
     [](Scenario& s) {
         s.Command(ids::kCmdCheckNow);
         ASSERT_TRUE(UntilDialRequest(s, 1000));
         EXPECT_TRUE(s.dlg().m_checkNowDial);
     }},
    {"AfterTheDialToneWait", "calls = no-dialtone, connect\n", true,
     [](Scenario& s) {
         // Keep-connection dials at start-up; no dial tone: the wait of timer 18.
         ASSERT_TRUE(s.AdvanceUntilLog("Wait 3 minutes for dial tone.\r\n", 3000));
         ASSERT_TRUE(UntilDialRequest(s, 3 * 60000 + 1000));
     }},
};

class DialRequest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(DialRequest, KeepIcqSwitchedWhileItWaitsLeavesItWaiting) {
    const WaitCase c = GetParam();
    Scenario s;
    Configure(s, c.calls);
    s.SetNumber(settings::kKeepOnline, c.keepOnline);
    s.SetString("server1", "127.0.0.1 ann secret");
    s.Run([&c](Scenario& s) {
        c.reach(s);
        if (::testing::Test::HasFatalFailure()) return;
        const int dialled = Count(s.Log(), "Dialing ");
        const int connected = Count(s.Log(), "Connected to Internet.");
        s.Command(ids::kCmdKeepIcq);
        EXPECT_TRUE(s.TimerRunning(11));
        EXPECT_EQ(s.TimerPeriod(10), 7000);  // the switch's own timer as ever
        const clk::Ms limit = s.clock().Now() + 5000;
        while (Count(s.Log(), "Connected to Internet.") == connected && s.clock().Step(limit)) {
        }
        EXPECT_EQ(Count(s.Log(), "Connected to Internet."), connected + 1) << s.Log();
        EXPECT_EQ(Count(s.Log(), "Dialing "), dialled + 1) << s.Log();
    });
}

INSTANTIATE_TEST_SUITE_P(Waits, DialRequest, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
