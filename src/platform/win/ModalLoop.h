// Nested loops of the layer's own: one ends only when it is ended (EndDialog,
// a button, a choice) or when WM_QUIT ends every loop, never merely because
// a window was hidden.
#pragma once

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;

namespace win {

class ModalLoop {
  public:
    ModalLoop();
    ~ModalLoop();
    // Runs until End or a quit (at once after one); onStart runs inside the
// loop once it is up.
    // Returns the result given to End, or -1 after a quit.
    int Run(const std::function<void()>& onStart = {});
    void End(int result);
    bool ended() const { return m_ended; }

  private:
    bool m_ended = false;
    int m_result = -1;
    void* m_loop = nullptr;
};

// A toolkit dialog (a message box, a file dialog, a sheet) run modally in the
// layer's own loop instead of the toolkit's: it ends when the dialog is done,
// or when a quit ends every loop, which closes it. Returns the dialog's
// result, or -1 after a quit.
int RunDialog(QDialog& dialog);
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
