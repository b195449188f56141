// The main window can always be reached: where no tray shows the icon it
// goes to the taskbar instead of hiding, and it keeps its minimum size.
#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>

#include "platform/win/TrayControl.h"
#include "platform/win/Window.h"
#include "res/ResourceIds.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

bool Iconic(Scenario& s) {
    return ::IsIconic(s.dlg().m_hWnd);
}

// With no tray, each path that would hide the window must leave it visible and iconic instead: the
// start-up timer, a minimise and a finished connection.
TEST(NoTray, StartUpMinimiseAndConnectLeaveTheWindowOnTheTaskbar) {
    Scenario s;
    // Set before Run, so that start-up already finds no tray.
    win::ShowVirtualTray(false);
    s.SetPhonebook("[Net]\nnumber = 555-0100\ncalls = connect\nanswer-after = 1\n");
    s.SetString(settings::kConnection, "Net");
    s.SetString(settings::kNormal, "111", settings::kNumbersKey);
    s.Run([](Scenario& s) {
        s.Advance(700);
        EXPECT_TRUE(s.Visible());
        EXPECT_TRUE(Iconic(s));
        // Timer 14 is the 700 ms start-up one. That it has stopped shows the hide was carried out
        // and turned into a minimise, and is not still to come.
        EXPECT_FALSE(s.TimerRunning(14));
        // The tray icon brings it back as always.
        ::SendMessageA(s.dlg().m_hWnd, WM_TRAYNOTIFY, ids::kIcon, WM_LBUTTONDBLCLK);
        EXPECT_FALSE(Iconic(s));
        ::ShowWindow(s.dlg().m_hWnd, SW_MINIMIZE);
        s.clock().Settle();
        EXPECT_TRUE(s.Visible());
        EXPECT_TRUE(Iconic(s));
        ::ShowWindow(s.dlg().m_hWnd, SW_RESTORE);
        s.Click(ids::kStart);
        // Waits for the log line rather than a fixed time, since the window gives way only once
        // the connection stands; 5000 bounds the wait.
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        EXPECT_TRUE(s.Visible());
        EXPECT_TRUE(Iconic(s));
    });
}

TEST(NoTray, ATrayThatComesLaterIsAskedAtTheNextHide) {
    Scenario s;
    win::ShowVirtualTray(false);
    s.Run([](Scenario& s) {
        s.Advance(700);
        ASSERT_TRUE(Iconic(s));
        ::ShowWindow(s.dlg().m_hWnd, SW_RESTORE);
        // The change alone moves nothing here; the next minimise finds the tray and hides the
        // window.
        win::ShowVirtualTray(true);
        ::ShowWindow(s.dlg().m_hWnd, SW_MINIMIZE);
        s.clock().Settle();
        EXPECT_FALSE(s.Visible());
        // And one that goes away again.
        ::SendMessageA(s.dlg().m_hWnd, WM_TRAYNOTIFY, ids::kIcon, WM_LBUTTONDBLCLK);
        win::ShowVirtualTray(false);
        ::ShowWindow(s.dlg().m_hWnd, SW_MINIMIZE);
        s.clock().Settle();
        EXPECT_TRUE(s.Visible());
    });
}

TEST(MainWindow, CannotBeMadeSmallerThanItsMinimumAndTheLogFollows) {
    Scenario s;
    s.Run([](Scenario& s) {
        win::Window* w = win::Find(s.dlg().m_hWnd);
        ASSERT_TRUE(w && w->peer);
        // Both sides are below the minimum of 250 by 180, so each has to be held back.
        w->peer->resize(100, 60);
        QApplication::processEvents();
        EXPECT_GE(w->peer->width(), 250);
        EXPECT_GE(w->peer->height(), 180);
        RECT log{};
        ::GetClientRect(::GetDlgItem(s.dlg().m_hWnd, ids::kLog), &log);
        // The log keeps fixed margins inside the client area: a client 250 wide and 180 high gives
        // a log of 230 by 110.
        EXPECT_EQ(log.right - log.left, w->client->width() - 20);
        EXPECT_EQ(log.bottom - log.top, w->client->height() - 70);
    });
}

}  // namespace
