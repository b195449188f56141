// The sheet itself and the Configuration page: tabs, applying, validation,
// context help, opened from the running main window.
#include <QToolButton>
#include <algorithm>
#include <fstream>

#include "config/SheetDriver.h"
#include "platform/afx/PropertyPage.h"
#include "platform/afx/RuntimeClass.h"
#include "platform/win/ModalLoop.h"

namespace {

using namespace settings;

// Drives the settings sheet as a user would and checks what reaches the controls, the running main
// window and the stored settings. Values a test needs at start-up are stored before Run; WithSheet
// then opens the sheet over the live main window and hands the test a Sheet to work it with. The
// sheet opens on Numbers, so a test selects tab 1 before it touches a Configuration control.
// Results are read from the main window while Run lasts, and mostly from the store once it has
// returned.
TEST(ConfigSheet, OpensOnNumbersAndOkWritesOnlyThatPage) {
    Scenario s;
    // This belongs to the Configuration page, which the test never opens. That it is still 7 at
    // the end shows that OK left that page's values alone.
    s.SetNumber(kDelay, 7);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            EXPECT_EQ(sheet.Tabs(), (std::vector<std::string>{"Numbers", "Configuration", "Connection",
                                                              "Launch", "Email"}));
            EXPECT_EQ(sheet.CurrentTab(), 0);
            EXPECT_NE(sheet.Item(ids::kNormal), nullptr);
            // Nothing has been changed, yet OK below still writes the page that was opened.
            EXPECT_FALSE(sheet.ApplyEnabled());
            sheet.Ok();
            EXPECT_FALSE(sheet.Open());
        });
        EXPECT_TRUE(s.TimerRunning(9));  // the main window runs on
    });
    CRegistry numbers(kNumbersKey, HKEY_CURRENT_USER);
    // The file itself is read because a value that was never written also reads back as an empty
    // string through the registry. Only the text tells "normal" stored as empty from "normal"
    // absent.
    std::ifstream hive(std::getenv("QUORLINE_HIVE"));
    std::string text((std::istreambuf_iterator<char>(hive)), {});
    EXPECT_NE(text.find("\"normal\"=\"\""), std::string::npos) << text;  // the Numbers page wrote its values
    EXPECT_EQ(text.find("AutoStartDial"), std::string::npos) << text;    // the others wrote nothing
    EXPECT_EQ(text.find("\"UserName\""), std::string::npos) << text;
    EXPECT_EQ(Number(kDelay), 7u);
}

TEST(ConfigSheet, TheTrayMenusConfigurationOpensIt) {
    Scenario s;
    s.Run([](Scenario& s) {
        int sheets = 0;
        // Both answers are put in place before the tray message is sent, since the menu and the
        // sheet ask for them while that message and what it posts are handled.
        s.modals().OnModal(modal::Kind::PropertySheet, [&](const modal::Event& e) -> std::optional<int> {
            ++sheets;
            EXPECT_EQ(e.caption, "QuorLine Settings");
            return IDCANCEL;
        });
        s.modals().Answer(modal::Kind::PopupMenu, static_cast<int>(ids::kCmdConfiguration));
        ::SendMessageA(s.dlg().m_hWnd, WM_TRAYNOTIFY, ids::kIcon, WM_RBUTTONUP);
        s.clock().Settle();
        const auto& events = s.modals().events();
        auto popup = std::find_if(events.begin(), events.end(),
                                  [](const modal::Event& e) { return e.kind == modal::Kind::PopupMenu; });
        ASSERT_NE(popup, events.end());
        auto at = std::find(popup->itemIds.begin(), popup->itemIds.end(), ids::kCmdConfiguration);
        ASSERT_NE(at, popup->itemIds.end());
        // The ids and texts of the popup are parallel lists, so the position found in one picks
        // the caption from the other.
        EXPECT_EQ(popup->items[at - popup->itemIds.begin()], "C&onfiguration");
        EXPECT_EQ(sheets, 1);
    });
}

TEST(ConfigSheet, CancelAndTheCloseBoxWriteNothing) {
    for (bool closeBox : {false, true}) {
        Scenario s;
        s.Run([closeBox](Scenario& s) {
            WithSheet(s, [closeBox](Sheet& sheet) {
                sheet.Tab(1);
                sheet.Click(ids::kAutoStartDial);
                // Confirms that there is a change waiting, without which finding nothing stored
                // afterwards would prove little.
                EXPECT_TRUE(sheet.ApplyEnabled());
                if (closeBox)
                    ::SendMessageA(sheet.handle(), WM_CLOSE, 0, 0);
                else
                    sheet.Cancel();
                EXPECT_FALSE(sheet.Open());
            });
        });
        EXPECT_EQ(Number(kAutoStartDial), 0u);
        EXPECT_EQ(Setting(kNormal, kNumbersKey), "");
    }
}

TEST(ConfigSheet, MainWindowTimersRunWhileOpenAndQuitEndsIt) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [&s](Sheet& sheet) {
            // The sheet is modal, but its loop must go on handling the main window's timers.
            s.Advance(1000);  // the main window hides itself after 700 ms
            EXPECT_FALSE(s.Visible());
            EXPECT_TRUE(sheet.Open());
            ::PostQuitMessage(0);
            // PostQuitMessage only leaves a request behind; settling the clock lets the sheet's
            // loop find it. The test does not close the sheet itself.
            s.clock().Settle();
        });
    });
    EXPECT_TRUE(s.EndedItself());  // the quit ended the sheet and the main window
    EXPECT_TRUE(win::QuitRequested());
}

TEST(ConfigurationPage, ShowsStoredValuesAndOkStoresWhatWasChanged) {
    Scenario s;
    s.SetNumber(kKeepOnline, 1);
    s.SetNumber(kLimitedTime, 45);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(1);
            EXPECT_EQ(sheet.Text(ids::kLimitedTime), "45");
            EXPECT_TRUE(sheet.Checked(ids::kKeepOnline));
            // Filling the controls from the store must not count as a change by the user.
            EXPECT_FALSE(sheet.ApplyEnabled());
            sheet.Click(ids::kMinimizeStart);  // no change handler, still stored
            EXPECT_FALSE(sheet.ApplyEnabled());
            // The typed 1500 lies beyond the 999 at which the arrows stop: the range limits the
            // steps, not what may be typed.
            sheet.Type(ids::kDelay, "1500");
            sheet.Click(ids::kExitWhenConnected);
            sheet.Ok();
        });
        // OK reloaded the main window at once.
        EXPECT_EQ(s.dlg().m_delay, 1500);
        EXPECT_TRUE(s.dlg().m_exitWhenConnected);
    });
    EXPECT_EQ(Number(kMinimizeStart), 1u);
    EXPECT_EQ(Number(kDelay), 1500u);
    // Left untouched on the page, these two must come through OK with the values they were loaded
    // with.
    EXPECT_EQ(Number(kLimitedTime), 45u);
    EXPECT_EQ(Number(kKeepOnline), 1u);
}

// The first run stops its start-up before the window reads its settings;
// the sheet it opens and a call made in that run still see the defaults.
void FirstRunThenCall(bool ok) {
    Scenario s;
    // The empty version is what makes this run count as a first one.
    s.SetString(kVersion, "");
    s.SetPhonebook("[Net]\nnumber = 555-0100\ncalls = silent\n");
    s.SetString(kNormal, "111", kNumbersKey);
    std::string shown;
    // The sheet opens by itself during start-up, so its handler has to be registered before Run.
    // It wraps the window it is given, notes the limit shown, and closes the sheet by OK or
    // Cancel; returning no value leaves the outcome to that click.
    s.modals().OnModal(modal::Kind::PropertySheet, [&](const modal::Event& e) -> std::optional<int> {
        Sheet sheet(e.window);
        sheet.Tab(1);
        shown = sheet.Text(ids::kLimitedTime);
        ok ? sheet.Ok() : sheet.Cancel();
        return std::nullopt;
    });
    s.Run([](Scenario& s) {
        s.Advance(10);
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111", 1000));
        EXPECT_EQ(s.TimerPeriod(2), 60000);
        // A limit of 60 seconds gives timer 2 a period of 60 * 1000 = 60000 ms. Another 59000 ms
        // after the dialing line stays short of that, so a time-out here would mean that the call
        // was given a shorter limit.
        EXPECT_FALSE(s.AdvanceUntilLog("Time out.", 59000));
        s.Click(ids::kStop);
    });
    EXPECT_EQ(shown, "60");
    // Expected after Cancel as well, so the stored default cannot depend on the sheet's OK.
    EXPECT_EQ(Number(kLimitedTime), 60u);
    // No connection was set beforehand: the phonebook's only entry was picked.
    EXPECT_EQ(Setting(kConnection), "Net");
}

TEST(ConfigurationPage, TheFirstRunsSheetShowsTheCallLimitAndOkKeepsIt) {
    FirstRunThenCall(true);
}

TEST(ConfigurationPage, TheFirstRunsSheetCancelledLeavesACallItsLimit) {
    FirstRunThenCall(false);
}

TEST(ConfigurationPage, ACallIsNeverPlacedWithALimitOfNothing) {
    Scenario s;
    s.SetPhonebook("[Net]\nnumber = 555-0100\ncalls = silent\n");
    s.SetString(kConnection, "Net");
    s.SetString(kNormal, "111", kNumbersKey);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(1);
            sheet.Type(ids::kLimitedTime, "0");
            sheet.Ok();
        });
        EXPECT_EQ(Number(kLimitedTime), 0u);  // stored as typed
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111", 1000));
        // The zero is replaced when the call is placed, not when the page is stored: the store
        // held 0 just before Start, and the timer still gets 60 seconds.
        EXPECT_EQ(s.TimerPeriod(2), 60000);
        s.Click(ids::kStop);
    });
}

TEST(ConfigurationPage, KeepIcqTicksAutoReconnectButUntickingLeavesIt) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(1);
            sheet.Click(ids::kKeepIcqAlive);
            // One click on the ICQ box ticks both boxes. The link works one way only: the second
            // click further down clears the ICQ box and leaves this one ticked.
            EXPECT_TRUE(sheet.Checked(ids::kKeepOnline));
            EXPECT_TRUE(sheet.ApplyEnabled());
            sheet.Apply();
            EXPECT_FALSE(sheet.ApplyEnabled());
            EXPECT_TRUE(sheet.Open());
            sheet.Click(ids::kKeepIcqAlive);
            EXPECT_FALSE(sheet.Checked(ids::kKeepIcqAlive));
            EXPECT_TRUE(sheet.Checked(ids::kKeepOnline));
            EXPECT_TRUE(sheet.ApplyEnabled());
        });
        // The second click was never applied, so the main window keeps what Apply gave it, and so
        // does the store.
        EXPECT_TRUE(s.dlg().m_keepIcq);  // applied once, then cancelled
        EXPECT_TRUE(s.dlg().m_keepOnline);
    });
    EXPECT_EQ(Number(kKeepIcqAlive), 1u);
}

TEST(ConfigurationPage, UpDownStepsWithinRangeByArrowsAndKeys) {
    Scenario s;
    // One step below the upper end: the first click gives 999, and the second has to leave it
    // there.
    s.SetNumber(kDelay, 998);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(1);
            auto* up = sheet.Peer(ids::kDelaySpin)->findChild<QToolButton*>("up");
            up->click();
            EXPECT_EQ(sheet.Text(ids::kDelay), "999");
            up->click();
            EXPECT_EQ(sheet.Text(ids::kDelay), "999");
            EXPECT_TRUE(sheet.ApplyEnabled());
            sheet.Type(ids::kLimitedTime, "1");
            // The first press goes from 1 to 0, and the second must stop at 0 instead of wrapping
            // round or going negative. The following Up gives 1 again, which shows that no hidden
            // count ran on below the limit.
            sheet.Key(ids::kLimitedTime, Qt::Key_Down);
            sheet.Key(ids::kLimitedTime, Qt::Key_Down);
            EXPECT_EQ(sheet.Text(ids::kLimitedTime), "0");
            sheet.Key(ids::kLimitedTime, Qt::Key_Up);
            EXPECT_EQ(sheet.Text(ids::kLimitedTime), "1");
        });
    });
}

TEST(ConfigurationPage, EmptyDelayBlocksOkAndLeavingWithTheMessage) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [&s](Sheet& sheet) {
            sheet.Tab(1);
            sheet.Type(ids::kDelay, "");
            // Focus is moved away from the empty edit first, so that finding it there later shows
            // that the failed validation put it back.
            sheet.Peer(ids::kLimitedTime)->setFocus();
            sheet.Ok();
            EXPECT_TRUE(sheet.Open());
            sheet.Tab(2);
            EXPECT_EQ(sheet.CurrentTab(), 1);
            EXPECT_NE(sheet.Item(ids::kDelay), nullptr);
            auto boxes = s.modals().boxes();
            // One box comes from the refused OK and one from the refused change of tab, which
            // leaves the sheet on tab 1.
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].text, "Please enter an integer.");
            EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
            EXPECT_EQ(sheet.Peer(ids::kDelay)->window()->focusWidget(), sheet.Peer(ids::kDelay));
            sheet.Type(ids::kDelay, "5");
            sheet.Ok();
            EXPECT_FALSE(sheet.Open());
        });
    });
    EXPECT_EQ(Number(kDelay), 5u);
}

TEST(ConfigurationPage, F1AndTheQuestionMarkAskForTheControlsPopup) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [&s](Sheet& sheet) {
            EXPECT_TRUE(::GetWindowLongA(sheet.handle(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
            sheet.Tab(1);
            sheet.Key(ids::kKeepIcqAlive, Qt::Key_F1);
            QEvent whatsThis(QEvent::WhatsThis);
            QApplication::sendEvent(sheet.Peer(ids::kAutoStartDial), &whatsThis);
            ::SendMessageA(sheet.handle(), WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED), 0);
            auto boxes = s.modals().boxes();
            ASSERT_EQ(boxes.size(), 3u);
            // A control's help context is 0x60000 plus its id, and a page's is 0x20000 plus the
            // page's id. Here 394263 is 393216 (0x60000) + 1047. The three boxes come in the order
            // of the requests: F1, the question mark's event, and the sheet's Help button.
            EXPECT_EQ(boxes[0].helpContext, 394263u);
            EXPECT_NE(boxes[0].text.find("ICQ"), std::string::npos);
            EXPECT_EQ(boxes[1].helpContext, 0x60000u + ids::kAutoStartDial);
            EXPECT_EQ(boxes[2].helpContext, 0x20000u + ids::kConfigurationPage);
            // A label has no topic: nothing is shown.
            HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, -1, nullptr, 0, {0, 0}};
            ::SendMessageA(sheet.Page(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            // The count is still 3, so the request for the label with id -1 added no box.
            EXPECT_EQ(s.modals().boxes().size(), 3u);
        });
    });
}

TEST(ConfigSheet, EveryControlOfEveryPageHasHelpAndPagesAreMadeByName) {
    const res::Catalog* catalog = res::GetCatalog();
    for (UINT page : {ids::kNumbersPage, ids::kConfigurationPage, ids::kConnectionPage, ids::kLaunchPage,
                      ids::kEmailPage}) {
        const res::DialogTemplate* t = res::FindDialog(page);
        ASSERT_NE(t, nullptr) << page;
        for (const auto& c : t->controls) {
            // Controls with a negative id, such as plain labels, and those not visible in the
            // template need no topic.
            if (c.id < 0 || !(c.style & WS_VISIBLE)) continue;
            // A topic with an empty text does not count as found, since it would open a popup with
            // nothing in it.
            bool found = false;
            for (const auto& topic : catalog->helpTopics)
                found |= topic.contextId == 0x60000u + c.id && !topic.text.empty();
            EXPECT_TRUE(found) << "no help for control " << c.id << " of page " << page;
        }
    }
    for (const char* name :
         {"CNumbersPage", "CConfigurationPage", "CConnectionPage", "CLaunch", "CEmailPage"}) {
        // Pages are looked up by the class name as a string, so renaming a class or losing its
        // registration shows up only at run time, as a null here.
        const afx::RuntimeClass* c = afx::RuntimeClass::FromName(name);
        ASSERT_NE(c, nullptr) << name;
        std::unique_ptr<CWnd> page(c->CreateObject());
        auto* p = dynamic_cast<CPropertyPage*>(page.get());
        ASSERT_NE(p, nullptr);
        // The object must report the very class it was asked for. One that inherited its runtime
        // class from a base would pass the cast above but give another name here.
        EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, name);
    }
}

}  // namespace
