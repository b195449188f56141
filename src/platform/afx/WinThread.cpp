#include "platform/afx/WinThread.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/win/FreedMemory.h"

struct CWinThread::State {
    bool ended = false;
    bool released = false;
    DWORD exitCode = STILL_ACTIVE;
};

namespace {
std::mutex g_mutex;  // guards every State and the handle table
std::atomic<int> g_running{0};

// Handles of thread objects still there, so a stale one is simply no thread.
std::map<HANDLE, std::shared_ptr<CWinThread::State>>& handles() {
    static auto* table = new std::map<HANDLE, std::shared_ptr<CWinThread::State>>;
    return *table;
}
}  // namespace

CWinThread::CWinThread() : m_state(std::make_shared<State>()) {
    m_hThread = m_state.get();
    handles()[m_hThread] = m_state;
}

CWinThread::~CWinThread() {
    handles().erase(m_hThread);
}

void CWinThread::Release() {
    std::lock_guard lock(g_mutex);
    m_state->released = true;
    if (m_state->ended) delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int, UINT, DWORD, void*) {
    CWinThread* thread;
    {
        std::lock_guard lock(g_mutex);
        thread = new CWinThread;
    }
    // Counted from here, so the test clock cannot step before the thread runs.
    clk::Activity activity;
    ++g_running;
    std::thread([thread, proc, param, activity = std::move(activity)]() mutable {
        UINT code = proc(param);
        {
            std::lock_guard lock(g_mutex);
            thread->m_state->ended = true;
            thread->m_state->exitCode = code;
            if (thread->m_state->released) delete thread;
        }
        // What the routine freed, before the clock sees the thread end.
        win::ReleaseFreedMemory();
        // The clock last: once the count is down nothing here touches the
        // program's statics, so a process may end as soon as it sees none run.
        activity.Release();
        --g_running;
    }).detach();
    return thread;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    std::lock_guard lock(g_mutex);
    auto it = handles().find(thread);
    if (it == handles().end() || !exitCode) return FALSE;
    *exitCode = it->second->exitCode;
    return TRUE;
}

namespace afx {
int RunningThreads() {
    return g_running;
}
}  // namespace afx
