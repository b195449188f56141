// CWinThread and AfxBeginThread: a worker thread running a routine with one
// argument. The thread object stays valid until its owner has seen the
// thread end or let it go (Release), whichever is later; the window thread
// never joins a worker. A running worker counts as activity of the test
// clock, so a test's steps wait for it.
#pragma once

#include <memory>

#include "platform/win/WinTypes.h"

using HANDLE = void*;
using AFX_THREADPROC = UINT (*)(void*);

constexpr DWORD STILL_ACTIVE = 259;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr DWORD CREATE_SUSPENDED = 4;

class CWinThread {
  public:
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // The owner has no more use for the object: it goes now if the thread
    // has ended, else when it ends.
    void Release();

    HANDLE m_hThread = nullptr;

    struct State;

  private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, void*, int, UINT, DWORD, void*);
    CWinThread();
    ~CWinThread();
    std::shared_ptr<State> m_state;
};

// Starts proc(param) on a new thread (priority and stack size are the
// platform's defaults whatever is asked; a suspended start is not offered).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);

// STILL_ACTIVE while the thread runs, then its routine's result. FALSE for a
// handle of a thread object that is gone.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

namespace afx {
// Whether thread (may be null) is still running its routine.
inline bool IsRunning(const CWinThread* thread) {
    DWORD code = 0;
    return thread && ::GetExitCodeThread(thread->m_hThread, &code) && code == STILL_ACTIVE;
}
}  // namespace afx

namespace afx {
// Worker threads started by AfxBeginThread that have not ended yet.
int RunningThreads();
}  // namespace afx
