// Nested loops of the layer's own: one ends only when it is ended (EndDialog,
// a button, a choice) or when WM_QUIT ends every loop, never merely because
// a window was hidden.
#pragma once

#include <functional>

namespace win {

class ModalLoop {
  public:
    ModalLoop();
    ~ModalLoop();
    // Runs until End or a quit; onStart runs inside the loop once it is up.
    // Returns the result given to End, or -1 after a quit.
    int Run(const std::function<void()>& onStart = {});
    void End(int result);
    bool ended() const { return m_ended; }

  private:
    bool m_ended = false;
    int m_result = -1;
    void* m_loop = nullptr;
};

// Ends every running loop (WM_QUIT) and records the exit status.
void QuitAllLoops(int exitCode);
bool QuitRequested();
int QuitCode();

}  // namespace win
