// The toolkit's own windows (boxes, the help box, file dialogs, popup menus)
// run in the layer's loops: a quit ends each of them, and popups keep their
// alignment.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/afx/FileDialog.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/WinApi.h"
#include "res/ResourceIds.h"

namespace {

// The widget the toolkit shows for a modal: a popup, else a dialog (run in
// the layer's loop, which blocks only its owner, so not the toolkit's modal).
QWidget* ShownModal() {
    if (QWidget* p = QApplication::activePopupWidget()) return p;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QDialog")) return w;
    return nullptr;
}

// Runs the modal, quits once it shows, and closes it by hand if the quit
// did not end it (so a failure is quick).
bool QuitEnds(const std::function<void()>& modal) {
    bool shown = false, closedByHand = false;
    QTimer quit, watchdog;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        if (!ShownModal()) return;
        shown = true;
        quit.stop();
        win::QuitAllLoops(0);
    });
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* w = ShownModal()) {
            closedByHand = true;
            w->close();
        }
    });
    quit.start(10);
    watchdog.start(3000);
    modal();
    win::ClearQuit();
    return shown && !closedByHand;
}

TEST(ModalQuit, EndsEveryKindOfToolkitModal) {
    HMENU menu = ::LoadMenuA(nullptr, ids::kTrayMenu);
    struct Case {
        const char* kind;
        std::function<void()> run;
    } cases[] = {
        {"message box", [] { EXPECT_EQ(::MessageBoxA(nullptr, "text", "caption", MB_OKCANCEL), IDCANCEL); }},
        {"help box", [] { EXPECT_TRUE(::WinHelpA(nullptr, nullptr, HELP_FINDER, 0)); }},
        {"file dialog", [] { EXPECT_EQ(CFileDialog(TRUE).DoModal(), IDCANCEL); }},
        {"popup menu",
         [menu] {
             EXPECT_EQ(::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RETURNCMD, 50, 50, 0, nullptr, nullptr),
                       0);
         }},
    };
    for (const Case& c : cases) EXPECT_TRUE(QuitEnds(c.run)) << c.kind;
    ::DestroyMenu(menu);
}

TEST(PopupMenu, OpensToTheLeftOfThePointWhenRightAligned) {
    HMENU menu = ::LoadMenuA(nullptr, ids::kTrayMenu);
    for (UINT align : {TPM_LEFTALIGN, TPM_RIGHTALIGN}) {
        QRect shown;
        QTimer::singleShot(50, [&] {
            if (QWidget* p = QApplication::activePopupWidget()) {
                shown = p->geometry();
                p->close();
            }
        });
        ::TrackPopupMenu(::GetSubMenu(menu, 0), align | TPM_RETURNCMD, 400, 200, 0, nullptr, nullptr);
        ASSERT_TRUE(shown.isValid()) << align;
        if (align == TPM_RIGHTALIGN)
            EXPECT_NEAR(shown.right() + 1, 400, 1);
        else
            EXPECT_EQ(shown.left(), 400);
        EXPECT_EQ(shown.top(), 200);
    }
    ::DestroyMenu(menu);
}

}  // namespace
