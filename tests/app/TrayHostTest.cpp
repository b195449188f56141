// The tray on both kinds of host: XEmbed trays report double-clicks and
// right buttons; StatusNotifier hosts report neither, so there a single
// click stands for a double-click and the host gets the tray menu to draw.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <chrono>

#include "platform/win/ModalLoop.h"
#include "platform/win/TrayControl.h"
#include "platform/win/WindowThread.h"
#include "res/ResourceIds.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

// The click stand-in waits a double-click's time in real time: short here.
constexpr int kDoubleClickMs = 40;

// Lets real time pass for the toolkit's timers, handling what they post.
void Pump(Scenario& s, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        s.clock().Settle();
    }
}

void Click(Scenario& s, win::TrayClick click) {
    win::ClickVirtualTray(s.dlg().m_hWnd, ids::kIcon, click);
    Pump(s, kDoubleClickMs * 4);
}

TEST(TrayHost, ASingleClickBringsTheWindowBackOnlyWhereNoDoubleClicksAreReported) {
    struct Case {
        bool statusNotifier;
        win::TrayClick click;
        bool shown;
    } cases[] = {
        {false, win::TrayClick::Single, false},
        {false, win::TrayClick::Double, true},
        {true, win::TrayClick::Single, true},
        {true, win::TrayClick::Double, true},
    };
    QApplication::setDoubleClickInterval(kDoubleClickMs);
    for (const Case& c : cases) {
        Scenario s;
        win::UseVirtualTrayHost(c.statusNotifier);
        s.Run([&](Scenario& s) {
            s.Advance(700);
            ASSERT_FALSE(s.Visible());
            Click(s, c.click);
            EXPECT_EQ(s.Visible(), c.shown) << c.statusNotifier << static_cast<int>(c.click);
        });
    }
}

TEST(TrayHost, AStatusNotifierHostGetsTheTrayMenuWithTheMainMenusMarksKeptCurrent) {
    Scenario s;
    win::UseVirtualTrayHost(true);
    s.SetNumber(settings::kKeepOnline, 1);
    s.Run([](Scenario& s) {
        HWND main = s.dlg().m_hWnd;
        auto items = win::HandedTrayMenu(main, ids::kIcon);
        std::vector<std::string> texts;
        for (const auto& i : items) texts.push_back(i.text);
        EXPECT_EQ(texts,
                  (std::vector<std::string>{"Check &Email Now", "&Enable Check Email", "Keep &Connection",
                                            "&Keep ICQ Online", "&Connect", "&Disconnect and Exit",
                                            "C&onfiguration", "Clo&se Quorline"}));
        auto checked = [&](const char* text) {
            for (const auto& i : win::HandedTrayMenu(main, ids::kIcon))
                if (i.text == text) return i.checked;
            ADD_FAILURE() << "no item " << text;
            return false;
        };
        EXPECT_TRUE(checked("Keep &Connection"));
        EXPECT_FALSE(checked("&Enable Check Email"));
        // A mark that changes later shows at once.
        s.SetNumber(settings::kKeepOnline, 0);
        s.SetNumber(settings::kCheckEmail, 1);
        s.dlg().LoadSettings();
        EXPECT_FALSE(checked("Keep &Connection"));
        EXPECT_TRUE(checked("&Enable Check Email"));
        // Its commands reach the main window as the popup's do.
        for (const auto& i : win::HandedTrayMenu(main, ids::kIcon))
            if (i.text == "Clo&se Quorline") i.action->trigger();
        s.clock().Settle();
    });
    EXPECT_TRUE(win::QuitRequested());  // what "Clo&se Quorline" does
}

TEST(TrayHost, TheRightButtonPopsUpTheProgramsMenuOnlyWhereNoMenuIsHanded) {
    for (bool statusNotifier : {false, true}) {
        Scenario s;
        win::UseVirtualTrayHost(statusNotifier);
        s.Run([&](Scenario& s) {
            EXPECT_EQ(win::HandedTrayMenu(s.dlg().m_hWnd, ids::kIcon).empty(), !statusNotifier);
            win::ClickVirtualTray(s.dlg().m_hWnd, ids::kIcon, win::TrayClick::Context);
            s.clock().Settle();
            int popups = 0;
            for (const auto& e : s.modals().events()) popups += e.kind == modal::Kind::PopupMenu;
            EXPECT_EQ(popups, statusNotifier ? 0 : 1) << statusNotifier;
        });
    }
}

}  // namespace
