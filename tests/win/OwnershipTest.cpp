// Owned windows and modal runs: a modal blocks the user's input to its owner
// only, for the length of its run; owned windows are transient for their
// owner and topmost with it; boxes and file dialogs go to the modal on top.
// Input is sent the way the window system sends it (to the toolkit's window,
// not straight to a widget), so it meets the blocking a user's input meets.
#include <gtest/gtest.h>

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/afx/Dialog.h"
#include "platform/afx/FileDialog.h"
#include "platform/win/Window.h"
#include "res/ResourceIds.h"
#include "support/ModalRecorder.h"

namespace {

// A window with the main window's controls that counts its Start commands.
class Owner : public CDialog {
  public:
    Owner() : CDialog(ids::kMainDialog) { CreateIndirect(*res::FindDialog(ids::kMainDialog)); }
    ~Owner() override {
        if (m_hWnd) DestroyWindow();
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_COMMAND && LOWORD(wParam) == ids::kStart) {
            ++starts;
            return TRUE;
        }
        if (message == WM_CLOSE) {
            ++closes;
            return TRUE;
        }
        return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
    QWidget* peer() const { return win::Find(m_hWnd)->peer; }
    // A click on Start, a Return (its default button) and the close box, as
    // the window system delivers them.
    void UserInput() const {
        QWidget* start = win::Find(::GetDlgItem(m_hWnd, ids::kStart))->peer;
        QWindow* window = peer()->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, start->mapTo(peer(), start->rect().center()));
        QTest::keyClick(window, Qt::Key_Return);
        window->close();
    }
    int starts = 0, closes = 0;
};

// The toolkit's dialog shown now (a box, a file dialog), or null.
QWidget* ShownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QDialog")) return w;
    return nullptr;
}

// Runs body once the toolkit's dialog that run() opens is shown, then closes it.
void WhileShown(const std::function<void()>& run, const std::function<void(QWidget*)>& body) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* d = ShownDialog()) {
            timer.stop();
            body(d);
            d->close();
        }
    });
    timer.start(10);
    run();
}

TEST(Ownership, AModalRunSwallowsTheUsersInputToItsOwnerOnly) {
    Owner owner, other;
    owner.ShowWindow(SW_SHOW);
    other.ShowWindow(SW_SHOW);
    ModalRecorder modals;
    modals.OnModal(modal::Kind::Dialog, [&](const modal::Event& e) -> std::optional<int> {
        EXPECT_EQ(e.owner, owner.m_hWnd);
        owner.UserInput();
        other.UserInput();
        // Commands and messages still arrive.
        ::SendMessageA(owner.m_hWnd, WM_COMMAND, ids::kStart, 0);
        return IDOK;
    });
    CDialog about(ids::kAboutDialog, &owner);
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(owner.starts, 1);
    EXPECT_EQ(owner.closes, 0);
    EXPECT_EQ(other.starts, 2);
    EXPECT_EQ(other.closes, 1);
    // Once the run is over, the owner takes input again.
    owner.UserInput();
    EXPECT_EQ(owner.starts, 3);
    EXPECT_EQ(owner.closes, 1);
}

TEST(Ownership, ABoxBlocksItsOwnerAndNoOtherWindow) {
    Owner owner, notice;
    owner.ShowWindow(SW_SHOW);
    notice.ShowWindow(SW_SHOW);
    WhileShown([&] { ::MessageBoxA(owner.m_hWnd, "text", "caption", MB_OK); },
               [&](QWidget* box) {
                   EXPECT_EQ(box->parentWidget(), owner.peer());
                   owner.UserInput();
                   notice.UserInput();
               });
    EXPECT_EQ(owner.starts, 0);
    EXPECT_EQ(notice.starts, 2);
}

TEST(Ownership, OwnedWindowsAreTransientForTheirOwnerAndTopmostWithIt) {
    Owner owner;
    owner.ShowWindow(SW_SHOW);
    int hides = 0;
    struct HideCount : QObject {
        int* n;
        explicit HideCount(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) ++*n;
            return false;
        }
    } counter(&hides);
    owner.peer()->installEventFilter(&counter);
    // Always on top while shown: the window is not unmapped for it.
    ::SetWindowPos(owner.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(owner.peer()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(owner.peer()->isVisible());

    ModalRecorder modals;
    modals.OnModal(modal::Kind::Dialog, [&](const modal::Event& e) -> std::optional<int> {
        QWidget* peer = win::Find(e.window)->peer;
        EXPECT_EQ(peer->windowHandle()->transientParent(), owner.peer()->windowHandle());
        EXPECT_TRUE(peer->windowFlags() & Qt::WindowStaysOnTopHint);
        // Off again: what it owns follows.
        ::SetWindowPos(owner.m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        EXPECT_FALSE(peer->windowFlags() & Qt::WindowStaysOnTopHint);
        return IDOK;
    });
    CDialog about(ids::kAboutDialog, &owner);
    about.DoModal();
    EXPECT_EQ(hides, 0);
    owner.peer()->removeEventFilter(&counter);
}

TEST(Ownership, AWindowOwnedByAHiddenOrMinimisedOwnerComesUpOnItsOwn) {
    for (int show : {SW_HIDE, SW_SHOWMINIMIZED, SW_SHOW}) {
        SCOPED_TRACE(show);
        Owner owner;
        owner.ShowWindow(show);
        CDialog notice(ids::kNewMailDialog);
        ASSERT_TRUE(notice.Create(ids::kNewMailDialog, &owner));
        notice.ShowWindow(SW_SHOW);
        QWindow* transient = win::Find(notice.m_hWnd)->peer->windowHandle()->transientParent();
        EXPECT_EQ(transient, show == SW_SHOW ? owner.peer()->windowHandle() : nullptr);
        notice.DestroyWindow();
    }
}

TEST(Ownership, BoxesAndFileDialogsGoToTheModalOnTopOfTheWindowNamed) {
    Owner owner;
    owner.ShowWindow(SW_SHOW);
    ModalRecorder modals;
    HWND dialog = nullptr;
    modals.OnModal(modal::Kind::Dialog, [&](const modal::Event& e) -> std::optional<int> {
        dialog = e.window;
        ::MessageBoxA(owner.m_hWnd, "text", "caption", MB_OK);
        CFileDialog(TRUE, nullptr, nullptr, 0, nullptr, &owner).DoModal();
        return IDOK;
    });
    modals.Answer(modal::Kind::FileDialog, IDCANCEL);
    CDialog about(ids::kAboutDialog, &owner);
    about.DoModal();
    ASSERT_NE(dialog, nullptr);
    int seen = 0;
    for (const auto& e : modals.events())
        if (e.kind == modal::Kind::MessageBox || e.kind == modal::Kind::FileDialog) {
            EXPECT_EQ(e.owner, dialog) << e.caption;
            ++seen;
        }
    EXPECT_EQ(seen, 2);
    // With nothing on top, the window named.
    ::MessageBoxA(owner.m_hWnd, "text", "caption", MB_OK);
    EXPECT_EQ(modals.events().back().owner, owner.m_hWnd);
}

}  // namespace
