// Start-up, the idle timers and the main timer dispatch, on the test clock.
#include <gtest/gtest.h>

#include "platform/win/ModalLoop.h"
#include "platform/win/TimerControl.h"
#include "platform/win/TrayControl.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

TEST(Startup, HidesAfter700MsAndKeepsRunning) {
    Scenario s;
    s.Run([](Scenario& s) {
        EXPECT_TRUE(s.Visible());
        EXPECT_TRUE(s.TimerRunning(14));
        EXPECT_TRUE(s.TimerRunning(9));
        s.Advance(699);
        EXPECT_TRUE(s.Visible());
        s.Advance(1);
        EXPECT_FALSE(s.Visible());
        EXPECT_FALSE(s.TimerRunning(14));
        s.Advance(60'000);
        EXPECT_FALSE(s.Visible());  // hidden once, stays hidden
        EXPECT_FALSE(s.Ended());
        EXPECT_TRUE(s.Enabled(ids::kStart));
        EXPECT_FALSE(s.Enabled(ids::kStop));
        EXPECT_FALSE(s.Enabled(ids::kNext));
    });
    EXPECT_TRUE(s.Ended());
}

TEST(Startup, CaptionAndTrayWithEverySwitchOff) {
    Scenario s;
    s.Run([](Scenario& s) {
        // The first showing sets the plain caption over the status caption,
        // until the status caption's next update.
        EXPECT_EQ(s.Caption(), "QuorLine");
        s.dlg().UpdateStatusCaption();
        EXPECT_EQ(s.Caption(), "QuorLine Offline ");
        auto tray = win::GetTrayIcon(s.dlg().m_hWnd, ids::kIcon);
        ASSERT_TRUE(tray);
        EXPECT_EQ(tray->tip, "QuorLine Offline ");
        EXPECT_EQ(tray->callback, WM_TRAYNOTIFY);
    });
}

TEST(Startup, StoresSixtySecondsWhenNoTimeLimit) {
    Scenario s;
    s.Run([](Scenario& s) { EXPECT_EQ(s.dlg().m_limitedTime, 60); });
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    EXPECT_EQ(reg.ReadNumber(settings::kLimitedTime), 60u);
}

TEST(Timers, IdsOutsideTheTableChangeNothing) {
    Scenario s;
    s.Run([](Scenario& s) {
        auto before = s.Timers();
        std::string log = s.Log();
        for (UINT id : {1u, 7u, 15u, 99u}) ::SendMessageA(s.dlg().m_hWnd, WM_TIMER, id, 0);
        EXPECT_EQ(s.Timers(), before);
        EXPECT_EQ(s.Log(), log);
        EXPECT_TRUE(s.Visible());
    });
}

TEST(Timers, FailedTimerIsLoggedAndTheOthersStillStart) {
    Scenario s;
    s.SetNumber(settings::kKeepIcqAlive, 0);
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kSchedule, 1);
    s.Run([](Scenario& s) {
        win::FailTimer(9);
        s.dlg().ResetToIdle();
        win::FailTimer(9, false);
        EXPECT_NE(s.Log().find("Warning: Cannot Settimer 9\r\n"), std::string::npos);
        EXPECT_FALSE(s.TimerRunning(9));
        EXPECT_FALSE(s.TimerRunning(10));
        EXPECT_EQ(s.TimerPeriod(12), 60000);
        EXPECT_EQ(s.TimerPeriod(13), 60000);
    });
}

TEST(Shutdown, ExitEndsTheProgramAndRemovesTheTrayIcon) {
    Scenario s;
    HWND window = nullptr;
    s.Run([&](Scenario& s) {
        window = s.dlg().m_hWnd;
        ASSERT_TRUE(win::GetTrayIcon(window, ids::kIcon));
        s.Command(ids::kCmdExit);
    });
    // The modal loop ended with WM_QUIT and the window was destroyed.
    EXPECT_TRUE(win::QuitRequested());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(win::GetTrayIcon(window, ids::kIcon));
}

TEST(Log, KeepsTheNewestWholeLinesWithinItsBound) {
    Scenario s;
    s.Run([](Scenario& s) {
        // Lines of many lengths, so the cut falls anywhere inside one.
        auto line = [](int i) { return "line " + std::to_string(i) + " " + std::string(i % 97, 'x'); };
        const int count = 6000;
        for (int i = 0; i < count; ++i) s.dlg().Log(line(i));
        const std::size_t size = s.Log().size();
        EXPECT_LE(size, CMainDlg::kLogBytes + CMainDlg::kLogTrimBytes);
        EXPECT_GE(size, CMainDlg::kLogBytes - line(96).size() - 2);
        auto lines = s.LogLines();
        ASSERT_FALSE(lines.empty());
        ASSERT_LT(lines.size(), static_cast<std::size_t>(count));
        // Every line kept is whole, and they run without a gap to the newest.
        const int first = count - static_cast<int>(lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k)
            ASSERT_EQ(lines[k], line(first + static_cast<int>(k))) << "line " << k << " of the log";

        // A newest line longer than the bound stays whole, and goes with the next.
        const std::string huge(CMainDlg::kLogBytes + CMainDlg::kLogTrimBytes + 10, 'h');
        s.dlg().Log(huge);
        EXPECT_EQ(s.Log(), huge + "\r\n");
        s.dlg().Log("after");
        EXPECT_EQ(s.Log(), "after\r\n");
    });
}

TEST(Keys, EnterClicksStartEscEnds) {
    Scenario s;
    s.Run([](Scenario& s) {
        // Enter is the default button: Start starts the free-line wait.
        ::SendMessageA(s.dlg().m_hWnd, WM_COMMAND, MAKEWPARAM(ids::kStart, BN_CLICKED), 0);
        EXPECT_EQ(s.TimerPeriod(11), 300);
        ::SendMessageA(s.dlg().m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_TRUE(s.Ended());
}

}  // namespace

namespace {

// Start-up picks the phonebook's first entry when none is set.
TEST(StartupEntry, FirstEntryOfTheDemoPhonebookOrOneBoxWhenThereIsNone) {
    struct Case {
        const char* name;
        const char* phonebook;  // null: no phonebook file (a newcomer's demo one is made)
        std::string stored;
        std::size_t boxes;
    } cases[] = {{"no phonebook file", nullptr, "Demo ISP", 0}, {"empty phonebook", "# no entries\n", "", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        if (c.phonebook) s.SetPhonebook(c.phonebook);
        s.Run([&](Scenario& s) { EXPECT_EQ(s.dlg().m_connection, c.stored); });
        CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
        EXPECT_EQ(reg.ReadString(settings::kConnection), c.stored);
        auto boxes = s.modals().boxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].text, "No available DUN entry found, Check Dial-Up Networking settings.");
        }
        reg.WriteString(settings::kConnection, "");
    }
}

}  // namespace
