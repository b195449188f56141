// The settings sheet belongs to the main window: one sheet at a time, and the
// boxes and file dialogs of its pages are the sheet's, not the main window's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "config/SheetDriver.h"

namespace {

TEST(SheetOwnership, ConfigurationWhileTheSheetIsOpenBringsItForward) {
    Scenario s;
    s.Run([](Scenario& s) {
        auto sheets = [&s] {
            return std::count_if(s.modals().events().begin(), s.modals().events().end(),
                                 [](const modal::Event& e) { return e.kind == modal::Kind::PropertySheet; });
        };
        WithSheet(s, [&](Sheet& sheet) {
            EXPECT_NE(::GetForegroundWindow(), sheet.handle());
            // The tray menu's command, as a user gives it while the sheet runs.
            s.Command(ids::kCmdConfiguration);
            EXPECT_EQ(sheets(), 1);
            EXPECT_EQ(::GetForegroundWindow(), sheet.handle());
            EXPECT_TRUE(sheet.Open());
        });
        // Closed, it opens anew.
        s.modals().OnModal(modal::Kind::PropertySheet,
                           [](const modal::Event&) -> std::optional<int> { return IDCANCEL; });
        s.Command(ids::kCmdConfiguration);
        EXPECT_EQ(sheets(), 2);
    });
}

TEST(SheetOwnership, ThePagesBoxesAndFileDialogsAreTheSheets) {
    Scenario s;
    s.Run([](Scenario& s) {
        AnswerFiles(s, {"", ""});
        HWND sheetWindow = nullptr;
        WithSheet(s, [&](Sheet& sheet) {
            sheetWindow = sheet.handle();
            sheet.Click(ids::kImport);  // a file dialog
            sheet.Tab(3);
            sheet.Click(ids::kAddNew);  // a file dialog with an empty path
            sheet.Tab(4);
            sheet.Click(ids::kAddServer);  // a box: no server name
        });
        int seen = 0;
        for (const auto& e : s.modals().events())
            if (e.kind == modal::Kind::MessageBox || e.kind == modal::Kind::FileDialog) {
                EXPECT_EQ(e.owner, sheetWindow) << e.caption << ": " << e.text;
                ++seen;
            }
        EXPECT_EQ(seen, 3);
    });
}

// A real box, answered with its own OK key: the sheet, not the main window,
// is active after it, with the focus in the box the page named.
TEST(SheetOwnership, AfterAValidationBoxTheSheetHasTheFocusInTheBoxAtFault) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [&](Sheet& sheet) {
            sheet.Tab(4);
            QWidget* sheetPeer = win::Find(sheet.handle())->peer;
            sheetPeer->activateWindow();
            modal::Hook saved = modal::SetHook({});
            QWidget* shownBox = nullptr;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        shownBox = box;
                        timer.stop();
                        box->accept();
                    }
            });
            timer.start(10);
            sheet.Click(ids::kAddServer);  // no server name
            modal::SetHook(saved);
            ASSERT_NE(shownBox, nullptr);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), sheetPeer);
            EXPECT_EQ(QApplication::focusWidget(), sheet.Peer(ids::kServerName));
        });
    });
}

}  // namespace
