// Window placement: stored on the way out, restored at the first showing
// with "Always on top" and "Minimize start"; the owned dialogs close first.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "mail/CheckMailDlg.h"
#include "mail/NewMailDlg.h"
#include "platform/win/Modal.h"
#include "platform/win/Window.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

LONG Stored(const char* name) {
    return static_cast<LONG>(CRegistry(settings::kSettingsKey, HKEY_CURRENT_USER).ReadNumber(name));
}

void Store(Scenario& s, RECT r, UINT showCmd) {
    s.SetNumber(settings::kNormalLeft, static_cast<DWORD>(r.left));
    s.SetNumber(settings::kNormalTop, static_cast<DWORD>(r.top));
    s.SetNumber(settings::kNormalRight, static_cast<DWORD>(r.right));
    s.SetNumber(settings::kNormalBottom, static_cast<DWORD>(r.bottom));
    s.SetNumber(settings::kShowCmd, showCmd);
}

WINDOWPLACEMENT Placement(Scenario& s) {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    ::GetWindowPlacement(s.dlg().m_hWnd, &p);
    return p;
}

TEST(Placement, AFirstRunIsShownWhereThePlatformPutsItAndStoresSixValuesOnExit) {
    Scenario s;
    RECT shown{};
    s.Run([&](Scenario& s) {
        shown = Placement(s).rcNormalPosition;
        EXPECT_EQ(s.Caption(), "QuorLine");
        EXPECT_NE(shown.right, 0);
    });
    EXPECT_EQ(Stored(settings::kNormalLeft), shown.left);
    EXPECT_EQ(Stored(settings::kNormalTop), shown.top);
    EXPECT_EQ(Stored(settings::kNormalRight), shown.right);
    EXPECT_EQ(Stored(settings::kNormalBottom), shown.bottom);
    EXPECT_EQ(Stored(settings::kShowCmd), SW_SHOWNORMAL);
    EXPECT_EQ(Stored(settings::kFlagsRead), 0);
}

TEST(Placement, AMaximisedPlacementComesBackWithItsNormalRectangleOnlyAtTheFirstShowing) {
    Scenario s;
    Store(s, {40, 50, 540, 450}, SW_SHOWMAXIMIZED);
    s.SetNumber(settings::kAutoStartDial, 1);  // stays in view
    s.Run([](Scenario& s) {
        HWND h = s.dlg().m_hWnd;
        EXPECT_TRUE(::IsZoomed(h));
        EXPECT_TRUE(s.Visible());
        WINDOWPLACEMENT p = Placement(s);
        EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
        EXPECT_EQ(p.rcNormalPosition.left, 40);
        EXPECT_EQ(p.rcNormalPosition.bottom, 450);
        // Later showings leave the placement alone and reset the caption.
        s.SetNumber(settings::kNormalRight, 900);
        s.dlg().ShowWindow(SW_HIDE);
        s.dlg().SetWindowText("something else");
        s.dlg().ShowWindow(SW_SHOW);
        EXPECT_EQ(Placement(s).rcNormalPosition.right, 540);
        EXPECT_EQ(s.Caption(), "QuorLine");
    });
    EXPECT_EQ(Stored(settings::kShowCmd), SW_SHOWMAXIMIZED);
    EXPECT_EQ(Stored(settings::kNormalRight), 540);
}

// A placement that is not wholly on a screen (a second monitor taken away, a
// smaller resolution, a start at another scale) comes back onto the screen
// with its size: wholly when it fits there, else with its title bar on it.
// One wholly on the screen stays where it was.
enum class Expect { Stays, Inside, TitleBarOn };
struct OffScreenCase {
    const char* name;
    RECT stored;
    Expect expect;
};

void PrintTo(const OffScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class PlacementOffScreen : public testing::TestWithParam<OffScreenCase> {};

TEST_P(PlacementOffScreen, ComesBackOntoAScreenWithItsSize) {
    const OffScreenCase c = GetParam();
    Scenario s;
    Store(s, c.stored, SW_SHOWNORMAL);
    s.SetNumber(settings::kAutoStartDial, 1);  // stays in view
    s.Run([&c](Scenario& s) {
        const RECT r = Placement(s).rcNormalPosition;
        EXPECT_EQ(r.right - r.left, c.stored.right - c.stored.left);
        EXPECT_EQ(r.bottom - r.top, c.stored.bottom - c.stored.top);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect placed(r.left, r.top, r.right - r.left, r.bottom - r.top);
        switch (c.expect) {
            case Expect::Stays:
                EXPECT_EQ(r.left, c.stored.left);
                EXPECT_EQ(r.top, c.stored.top);
                break;
            case Expect::Inside:
                EXPECT_TRUE(screen.contains(placed))
                    << r.left << "," << r.top << " on " << screen.width() << "x" << screen.height();
                break;
            case Expect::TitleBarOn:
                EXPECT_EQ(r.left, screen.left());
                EXPECT_TRUE(screen.contains(QRect(placed.topLeft(), QSize(screen.width(), 32))))
                    << r.left << "," << r.top << " on " << screen.width() << "x" << screen.height();
                break;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Placement, PlacementOffScreen,
    testing::Values(OffScreenCase{"FarRightAndBelow", {5000, 4000, 5500, 4400}, Expect::Inside},
                    OffScreenCase{"AboveAndLeft", {-900, -700, -400, -300}, Expect::Inside},
                    OffScreenCase{"PartlyOnTheScreen", {600, 400, 1100, 800}, Expect::Inside},
                    OffScreenCase{"WiderThanTheScreen", {-300, 100, 2700, 400}, Expect::TitleBarOn},
                    OffScreenCase{"WhollyOnTheScreen", {40, 50, 540, 450}, Expect::Stays}),
    [](const auto& info) { return std::string(info.param.name); });

// A headless run's window is on no screen of the user's (and, without a
// tray, minimised once connected): the desktop's placement is left for the
// next run there.
TEST(Placement, AHeadlessRunLeavesTheStoredPlacementAsItWas) {
    Scenario s;
    Store(s, {40, 50, 540, 450}, SW_SHOWMAXIMIZED);
    modal::SetHeadless(true);
    s.Run([](Scenario& s) {
        ::SetWindowPos(s.dlg().m_hWnd, nullptr, 5, 5, 300, 200, SWP_NOZORDER);
        ::ShowWindow(s.dlg().m_hWnd, SW_MINIMIZE);
    });
    EXPECT_EQ(Stored(settings::kShowCmd), SW_SHOWMAXIMIZED);
    EXPECT_EQ(Stored(settings::kNormalLeft), 40);
    EXPECT_EQ(Stored(settings::kNormalBottom), 450);
}

TEST(Placement, AlwaysOnTopAndMinimizeStartMakeItTopmostAndHidden) {
    Scenario s;
    s.SetNumber(settings::kAlwaysOnTop, 1);
    s.SetNumber(settings::kMinimizeStart, 1);
    s.SetNumber(settings::kAutoStartDial, 1);
    s.Run([](Scenario& s) {
        HWND h = s.dlg().m_hWnd;
        EXPECT_TRUE(win::Find(h)->topmost);
        EXPECT_TRUE(::IsIconic(h));
        EXPECT_FALSE(s.Visible());  // minimising hides to the tray
    });
    // Stored minimised: the next run starts minimised, and so hidden.
    EXPECT_EQ(Stored(settings::kShowCmd), SW_SHOWMINIMIZED);
}

TEST(Placement, LeavingClosesTheCheckNowDialogAndTheNoticeFirst) {
    Scenario s;
    s.SetString("server1", "127.0.0.1:1 ann secret");
    HWND check = nullptr, notice = nullptr;
    s.Run([&](Scenario& s) {
        s.Command(ids::kCmdCheckNow);
        auto* dlg = new CNewMailDlg(&s.dlg());
        dlg->m_scheduled = TRUE;
        dlg->Create(ids::kNewMailDialog, &s.dlg());
        s.dlg().m_notice = dlg;
        check = s.dlg().m_checkMailDlg->m_hWnd;
        notice = dlg->m_hWnd;
        ASSERT_TRUE(::IsWindow(check) && ::IsWindow(notice));
        s.Advance(500);  // the dialog is waiting for a dial
    });
    EXPECT_FALSE(::IsWindow(check));
    EXPECT_FALSE(::IsWindow(notice));
    EXPECT_NE(Stored(settings::kNormalRight), 0);
}

}  // namespace
