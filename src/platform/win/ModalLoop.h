// Nested loops of the layer's own: one ends only when it is ended (EndDialog,
// a button, a choice) or when WM_QUIT ends every loop, never merely because
// a window was hidden. A loop run for a window with an owner swallows the
// user's input to that owner while it runs (OwnerBlock).
#pragma once

#include <functional>

#include "platform/win/WinTypes.h"

class QAction;
class QDialog;
class QMenu;
class QPoint;

namespace win {

class ModalLoop {
  public:
    ModalLoop();
    // The loop of a window run modally for its owner (either may be null).
    ModalLoop(HWND window, HWND owner);
    ~ModalLoop();
    // The loop running for the window, or null.
    static ModalLoop* Of(HWND window);
    // Runs until End or a quit (at once after one); onStart runs inside the
    // loop once it is up.
    // Returns the result given to End, or -1 after a quit.
    int Run(const std::function<void()>& onStart = {});
    void End(int result);
    bool ended() const { return m_ended; }
    HWND window() const { return m_window; }

  private:
    bool m_ended = false;
    int m_result = -1;
    void* m_loop = nullptr;
    HWND m_window = nullptr, m_owner = nullptr;
};

// The top-level window that holds the window: itself, or the dialog of a
// control or page; null for no window.
HWND RootOwner(HWND window);
// The window the platform gives what the window is to own: of the modal
// windows running now, the innermost one that the window's top-level owns
// (itself, directly or through others), else that top-level itself.
HWND LastActivePopup(HWND window);

// A toolkit dialog (a message box, a file dialog) run modally for its owner
// in the layer's own loop instead of the toolkit's: it ends when the dialog
// is done, or when a quit ends every loop, which closes it. Only the owner's
// input is blocked meanwhile. Returns the dialog's result, or -1 after a quit.
int RunDialog(QDialog& dialog, HWND owner = nullptr);
// A popup menu at the point, in the layer's own loop: the chosen action, or
// null when it closed without a choice or a quit ended it.
QAction* RunMenu(QMenu& menu, const QPoint& at);

// Ends every running loop (WM_QUIT) and records the exit status.
void QuitAllLoops(int exitCode);
bool QuitRequested();
// Forgets a quit, so a test can run loops again.
void ClearQuit();
int QuitCode();

}  // namespace win
