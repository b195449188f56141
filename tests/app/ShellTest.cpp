// The application's commands, the ways out of the program, and the status
// log's control following the log.
#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/win/TrayControl.h"
#include "platform/win/Window.h"
#include "res/ResourceIds.h"
#include "support/Scenario.h"

namespace {

TEST(Commands, AboutOpensDialog100AndContentsShowsTheHelpIndex) {
    Scenario s;
    std::vector<modal::Event> dialogs;
    s.Run([&](Scenario& s) {
        s.modals().OnModal(modal::Kind::Dialog, [&](const modal::Event& e) -> std::optional<int> {
            dialogs.push_back(e);
            return IDOK;
        });
        s.Command(ids::kCmdAbout);
        s.Command(ids::kCmdContents);
        s.Command(ID_HELP);
    });
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateId, 100);
    EXPECT_EQ(dialogs[0].caption, "About Quorline");
    auto boxes = s.modals().boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) EXPECT_NE(b.text.find("QuorLine dials"), std::string::npos);
}

// Every way out passes through the destroy handler (the tray icon goes).
TEST(Shutdown, CloseBoxEscAndExitAllDestroyTheWindow) {
    struct Way {
        const char* name;
        UINT message;
        WPARAM wParam;
    } ways[] = {{"close box", WM_CLOSE, 0},
                {"Esc", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
                {"Exit", WM_COMMAND, ids::kCmdExit}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Scenario s;
        HWND window = nullptr;
        bool stillThere = true;
        s.Run([&](Scenario& s) {
            window = s.dlg().m_hWnd;
            ::SendMessageA(window, way.message, way.wParam, 0);
            s.Advance(10);
            stillThere = win::GetTrayIcon(window, ids::kIcon).has_value();
        });
        EXPECT_TRUE(stillThere);  // the window lives until its loop has ended
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(win::GetTrayIcon(window, ids::kIcon));
    }
}

TEST(Log, ControlFollowsTheLogWhenItGrowsAndWhenItIsTrimmed) {
    Scenario s;
    s.Run([](Scenario& s) {
        HWND log = ::GetDlgItem(s.dlg().m_hWnd, ids::kLog);
        auto* edit = qobject_cast<QPlainTextEdit*>(win::Find(log)->peer.data());
        ASSERT_NE(edit, nullptr);
        auto shown = [&] { return edit->toPlainText().toStdString(); };
        auto expected = [&] {
            std::string t = s.Log();
            std::string out;
            for (char c : t)
                if (c != '\r') out += c;
            return out;
        };
        s.dlg().Log("first");
        s.dlg().Log("second");
        EXPECT_EQ(shown(), expected());
        // Past the bound the log loses its oldest lines: the control shows
        // the same text, scrolled to its end.
        const std::size_t enough =
            (CMainDlg::kLogBytes + CMainDlg::kLogTrimBytes) / 3 + 1;  // 3 bytes a line at least
        for (std::size_t i = 0; i < enough; ++i) s.dlg().Log(std::to_string(i));
        ASSERT_NE(s.LogLines().front(), "first");
        EXPECT_EQ(shown(), expected());
        QScrollBar* bar = edit->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum());
        s.dlg().Log("last");
        EXPECT_EQ(shown(), expected());
        EXPECT_EQ(bar->value(), bar->maximum());
    });
}

}  // namespace
