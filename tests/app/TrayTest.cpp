// The tray icon of the running main window: the status caption and tooltip,
// the popup menu with the main menu's marks, and the mouse messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>

#include "platform/ras/Service.h"
#include "platform/win/Icons.h"
#include "platform/win/TrayControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "res/ResourceIds.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

constexpr UINT kMouseMove = 0x200, kLeftDown = 0x201, kRightDown = 0x204, kRightDoubleClick = 0x206;

// A missing icon gives a text that no expected tip equals, so the comparison fails readably
// instead of reading an empty optional.
std::string Tip(Scenario& s) {
    auto icon = win::GetTrayIcon(s.dlg().m_hWnd, ids::kIcon);
    return icon ? icon->tip : "<no icon>";
}

// Speaks to the window as the tray icon does, with the icon's id in wParam and the mouse message
// in lParam. Settling afterwards lets posted work, such as a menu choice, arrive before the caller
// checks.
void TrayNotify(Scenario& s, UINT mouseMessage) {
    ::SendMessageA(s.dlg().m_hWnd, WM_TRAYNOTIFY, ids::kIcon, static_cast<LPARAM>(mouseMessage));
    s.clock().Settle();
}

// Records what reaches the main window's procedure while it lives.
class MessageSpy {
  public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Puts a recording wrapper in place of the window's procedure. The window must exist, and the
    // spy must stay where it is while installed, because the wrapper holds its address.
    explicit MessageSpy(HWND hWnd) : m_hWnd(hWnd) {
        win::Window* w = win::Find(hWnd);
        // Saved before the replacement, or the wrapper would forward to itself without end.
        m_original = w->proc;
        w->proc = [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
            // Recorded before it is forwarded, so messages sent while this one is being handled
            // come after it in the list.
            m_seen.push_back({msg, wp, lp});
            return m_original(h, msg, wp, lp);
        };
    }
    ~MessageSpy() {
        // Looked up afresh because the window may be gone by now. Two spies on one window have to
        // end in the reverse order of their making, or the older wrapper is put back after its spy
        // has died.
        if (win::Window* w = win::Find(m_hWnd)) w->proc = m_original;
    }
    // The messages seen of the kinds asked for, in order.
    std::vector<Message> Of(std::initializer_list<UINT> kinds) const {
        // The result follows the order of arrival, not the order of the kinds asked for, which
        // lets a test check which message came first.
        std::vector<Message> out;
        for (const Message& m : m_seen)
            for (UINT k : kinds)
                if (m.msg == k) out.push_back(m);
        return out;
    }
    void Clear() { m_seen.clear(); }

  private:
    HWND m_hWnd;
    win::WindowProc m_original;
    std::vector<Message> m_seen;
};

// Another top-level window, to hold the foreground.
struct OtherWindow {
    OtherWindow() : hWnd(win::CreateWindowObject("#32770", nullptr, 0, 0)->handle) {}
    ~OtherWindow() { ::DestroyWindow(hWnd); }
    HWND hWnd;
};

TEST(StatusCaption, EveryCombinationOfStateAndSwitches) {
    struct Case {
        bool online;
        BOOL keepIcq, checkOnline, schedule;
        const char* text;
    };
    // All sixteen combinations of four switches. Offline, only the schedule adds text. Online, the
    // ICQ part depends on its own switch, while the e-mail part appears when either checkOnline or
    // schedule is set. The offline rows must stay first, since the loop connects once and does not
    // hang up again.
    const Case cases[] = {
        {false, 0, 0, 0, "Offline "},
        {false, 1, 0, 0, "Offline "},
        {false, 0, 1, 0, "Offline "},
        {false, 1, 1, 0, "Offline "},
        {false, 0, 0, 1, "Offline Schedule Check Email"},
        {false, 1, 0, 1, "Offline Schedule Check Email"},
        {false, 0, 1, 1, "Offline Schedule Check Email"},
        {false, 1, 1, 1, "Offline Schedule Check Email"},
        {true, 0, 0, 0, "Online "},
        {true, 1, 0, 0, "Online Keep for ICQ."},
        {true, 0, 1, 0, "Online  Auto Check Email"},
        {true, 1, 1, 0, "Online Keep for ICQ. Auto Check Email"},
        {true, 0, 0, 1, "Online  Auto Check Email"},
        {true, 1, 0, 1, "Online Keep for ICQ. Auto Check Email"},
        {true, 0, 1, 1, "Online  Auto Check Email"},
        {true, 1, 1, 1, "Online Keep for ICQ. Auto Check Email"},
    };
    Scenario s;
    s.SetPhonebook("[Net]\nnumber = 555-0100\n");
    s.SetString(settings::kConnection, "Net");
    s.Run([&](Scenario& s) {
        CMainDlg& d = s.dlg();
        bool online = false;
        for (const Case& c : cases) {
            // Connects through the service itself at the first online row, without the window's
            // Start button; the later rows reuse that connection.
            if (c.online && !online) {
                HRASCONN h = 0;
                ASSERT_EQ(ras::Service::Get().Connect("Net", "", &h), 0u);
                online = true;
            }
            // The fields are set directly, past the stored settings, so the caption has to be
            // rebuilt by hand before it is read.
            d.m_keepIcq = c.keepIcq;
            d.m_checkOnline = c.checkOnline;
            d.m_schedule = c.schedule;
            d.UpdateStatusCaption();
            EXPECT_EQ(s.Caption(), std::string("QuorLine ") + c.text);
            EXPECT_EQ(Tip(s), std::string("QuorLine ") + c.text);
        }
    });
}

TEST(TrayTip, IsCutAfterTheSixtyThirdCharacter) {
    Scenario s;
    s.Run([](Scenario& s) {
        // Puts the status caption in place of the plain one that the first showing sets; the last
        // check of this test relies on it.
        s.dlg().UpdateStatusCaption();
        std::string text;
        // A running alphabet rather than one repeated letter, so a tip cut from the wrong place
        // would differ and not merely have the wrong length.
        for (int i = 0; i < 200; ++i) text += static_cast<char>('A' + i % 26);
        // "QuorLine " is 9 characters: 54 more fill the tip exactly.
        for (std::size_t length : {53u, 54u, 55u, 200u}) {
            std::string part = text.substr(0, length);
            EXPECT_TRUE(s.dlg().SetTrayTip(part));
            // Length 53 gives a tip of 62 characters and 54 gives 63. Lengths 55 and 200 would
            // give 64 and 209, and both are cut to 63.
            std::string want = ("QuorLine " + part).substr(0, 63);
            EXPECT_EQ(Tip(s), want) << length;
            EXPECT_EQ(Tip(s).size(), std::min<std::size_t>(9 + length, 63)) << length;
        }
        // The caption is not the tooltip: it is not cut.
        EXPECT_EQ(s.Caption(), "QuorLine Offline ");
    });
}

TEST(TrayPopup, CopiesTheMainMenuMarksAndPostsTheButtonReleaseAfter) {
    // In the same order as the three flags of a case: index i pairs a command here with its wanted
    // mark in the array on. A change to one order needs the same change in the other.
    const UINT marked[] = {ids::kCmdEnableCheck, ids::kCmdKeepOnline, ids::kCmdKeepIcq};
    struct Case {
        bool check, keep, icq;
    };
    const Case cases[] = {
        {false, true, false}, {false, false, false}, {true, false, true}, {true, true, true}};
    Scenario s;
    s.Run([&](Scenario& s) {
        HWND main = s.dlg().m_hWnd;
        HMENU menu = ::GetMenu(main);
        ASSERT_TRUE(menu);
        // Holds the foreground before each popup, so the test can see the main window take it.
        OtherWindow other;
        MessageSpy spy(main);
        for (const Case& c : cases) {
            const bool on[] = {c.check, c.keep, c.icq};
            // The marks are set on the main menu itself and not through the settings, so the popup
            // has to copy them from that menu to match.
            for (int i = 0; i < 3; ++i)
                ::CheckMenuItem(menu, marked[i], MF_BYCOMMAND | (on[i] ? MF_CHECKED : MF_UNCHECKED));
            ::SetForegroundWindow(other.hWnd);
            // Drops what the last round and the change of foreground left behind, so the count of
            // two messages below belongs to this round alone.
            spy.Clear();
            std::vector<modal::Event> popups;
            HWND foregroundDuringPopup = nullptr;
            // Starts at the failing value: only a handler that really ran and saw no release can
            // turn it to false.
            bool releasedBeforeClose = true;
            // Runs while the popup counts as open, which is the one moment to see who holds the
            // foreground and whether the release has come too early. It then answers as a user
            // choosing Keep Connection. It is set anew each round because it refers to that
            // round's locals.
            s.modals().OnModal(modal::Kind::PopupMenu, [&](const modal::Event& e) -> std::optional<int> {
                popups.push_back(e);
                foregroundDuringPopup = ::GetForegroundWindow();
                releasedBeforeClose = !spy.Of({WM_LBUTTONUP}).empty();
                return static_cast<int>(ids::kCmdKeepOnline);
            });
            TrayNotify(s, WM_RBUTTONUP);

            ASSERT_EQ(popups.size(), 1u);
            const modal::Event& e = popups[0];
            EXPECT_EQ(e.owner, main);
            EXPECT_EQ(e.style, static_cast<UINT>(TPM_RIGHTALIGN | TPM_RIGHTBUTTON));
            EXPECT_EQ(foregroundDuringPopup, main);
            EXPECT_FALSE(releasedBeforeClose);
            const std::vector<std::string> texts = {"Check &Email Now",
                                                    "&Enable Check Email",
                                                    "Keep &Connection",
                                                    "&Keep ICQ Online",
                                                    "",
                                                    "&Connect",
                                                    "&Disconnect and Exit",
                                                    "C&onfiguration",
                                                    "",
                                                    "Clo&se Quorline"};
            EXPECT_EQ(e.items, texts);
            ASSERT_EQ(e.itemIds.size(), e.itemChecked.size());
            for (std::size_t i = 0; i < e.itemIds.size(); ++i) {
                bool want = false;
                // An item outside the three must be unmarked. For the case {true, false, true},
                // the check-email and ICQ items are marked and Keep Connection is not.
                for (int k = 0; k < 3; ++k)
                    if (e.itemIds[i] == marked[k]) want = on[k];
                EXPECT_EQ(e.itemChecked[i], want) << e.items[i];
            }
            // The choice arrives as a command, then the button's release.
            auto after = spy.Of({WM_COMMAND, WM_LBUTTONUP});
            // Exactly one command and one release: a second copy of either would fail here, before
            // the order is checked.
            ASSERT_EQ(after.size(), 2u);
            EXPECT_EQ(after[0].msg, static_cast<UINT>(WM_COMMAND));
            EXPECT_EQ(LOWORD(after[0].wParam), ids::kCmdKeepOnline);
            EXPECT_EQ(after[1].msg, static_cast<UINT>(WM_LBUTTONUP));
            EXPECT_EQ(after[1].wParam, 0u);
            EXPECT_EQ(after[1].lParam, 0);
        }
        // Each choice switched keep-connection on the main menu: the last, from on, to off.
        EXPECT_EQ(::GetMenuState(menu, ids::kCmdKeepOnline, MF_BYCOMMAND) & MF_CHECKED, 0u);
    });
}

TEST(TrayIcon, DoubleClickBringsTheHiddenWindowBackRestoredInFront) {
    Scenario s;
    s.Run([](Scenario& s) {
        HWND main = s.dlg().m_hWnd;
        OtherWindow other;
        // The two rounds reach the tray by different ways. The first waits for the start-up timer,
        // which hides the window without minimising it; the second minimises it, which hides it as
        // well because a tray is present.
        for (bool minimised : {false, true}) {
            if (minimised) {
                ::ShowWindow(main, SW_MINIMIZE);
                s.clock().Settle();
            } else {
                s.Advance(700);  // start-up hides it to the tray
            }
            ::SetForegroundWindow(other.hWnd);
            ASSERT_FALSE(s.Visible()) << minimised;
            // Tells the two hidden states apart, so the second round really proves that a
            // double-click restores a minimised window and does not just show it.
            EXPECT_EQ(static_cast<bool>(::IsIconic(main)), minimised);

            TrayNotify(s, WM_LBUTTONDBLCLK);
            EXPECT_TRUE(s.Visible()) << minimised;
            EXPECT_FALSE(::IsIconic(main)) << minimised;
            EXPECT_EQ(::GetForegroundWindow(), main) << minimised;
        }
    });
}

// The picture is a resource of the layer's library, drawn from SVG.
TEST(TrayIcon, TheProgramIconHasAPicture) {
    QImage image = win::IconFor(::LoadIconA(nullptr, ids::kIcon)).pixmap(22, 22).toImage();
    ASSERT_FALSE(image.isNull());
    // An image can exist and still be fully transparent, so at least one pixel must have an alpha
    // above zero.
    bool drawn = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) drawn = drawn || qAlpha(image.pixel(x, y)) != 0;
    EXPECT_TRUE(drawn);
}

TEST(TrayIcon, OtherMouseMessagesDoNothing) {
    Scenario s;
    s.Run([](Scenario& s) {
        HWND main = s.dlg().m_hWnd;
        // The window has to be hidden first, or a message that wrongly brings it back would go
        // unnoticed.
        s.Advance(700);
        OtherWindow other;
        ::SetForegroundWindow(other.hWnd);
        MessageSpy spy(main);
        // The cast gives all the elements one type, which the loop needs to deduce the type of the
        // list.
        for (UINT mouse :
             {kMouseMove, kLeftDown, static_cast<UINT>(WM_LBUTTONUP), kRightDown, kRightDoubleClick}) {
            TrayNotify(s, mouse);
            EXPECT_FALSE(s.Visible()) << mouse;
            EXPECT_EQ(::GetForegroundWindow(), other.hWnd) << mouse;
        }
        // The main window itself runs as a dialog and is recorded as one, so a menu or message box
        // would show up as another kind.
        for (const modal::Event& e : s.modals().events())
            EXPECT_EQ(e.kind, modal::Kind::Dialog);  // the main window only
        // The mouse messages travel inside WM_TRAYNOTIFY, so a WM_LBUTTONUP seen here would be the
        // separate one that follows a popup.
        EXPECT_TRUE(spy.Of({WM_COMMAND, WM_LBUTTONUP, WM_SHOWWINDOW}).empty());
    });
}

}  // namespace
