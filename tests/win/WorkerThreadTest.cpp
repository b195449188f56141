// Worker threads of the layer: the exit code while running and after, the
// thread object's life, and window calls from a worker once the window
// thread has stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/afx/WinThread.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"

namespace {

std::atomic<bool> g_go{false};
std::atomic<bool> g_ended{false};

UINT WaitForGo(void*) {
    while (!g_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_ended = true;
    return 7;
}

void WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(flag);
}

TEST(WorkerThread, StillActiveWhileItRunsThenItsResultAndTheObjectLivesUntilLetGo) {
    CWinThread* thread = AfxBeginThread(WaitForGo, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(afx::RunningThreads(), 1);
    g_go = true;
    WaitFor(g_ended);
    for (int i = 0; i < 5000 && afx::RunningThreads() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Ended, and the object is still there for its owner to look at.
    ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
    EXPECT_EQ(code, 7u);
    HANDLE handle = thread->m_hThread;
    thread->Release();
    EXPECT_FALSE(GetExitCodeThread(handle, &code));  // gone: no thread
}

TEST(WorkerThread, LetGoWhileRunningItGoesWhenItEnds) {
    g_go = false;
    g_ended = false;
    CWinThread* thread = AfxBeginThread(WaitForGo, nullptr);
    HANDLE handle = thread->m_hThread;
    thread->Release();
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    g_go = true;
    WaitFor(g_ended);
    for (int i = 0; i < 5000 && afx::RunningThreads() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(GetExitCodeThread(handle, &code));
}

TEST(WorkerThread, WindowCallsFailOnceTheWindowThreadHasStopped) {
    HWND h = win::CreateWindowObject("Edit", nullptr, 0, 0)->handle;
    win::Find(h)->text = "Quorline Checking Email";
    std::atomic<bool> waiting{false}, returned{false};
    BOOL set = TRUE;
    HWND found = h;
    // The worker's call waits for the window thread, which is busy here and
    // then stops: the call fails instead of waiting for ever.
    std::thread worker([&] {
        waiting = true;
        set = SetWindowTextA(h, "late");
        found = FindWindowA(nullptr, "QuorLine Checking Email");
        returned = true;
    });
    WaitFor(waiting);
    for (int i = 0; i < 5000 && win::PendingPosts() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    win::StopWindowThread();
    WaitFor(returned);
    worker.join();
    EXPECT_FALSE(set);
    EXPECT_EQ(found, nullptr);
    win::DrainPosted();  // the abandoned call never runs
    EXPECT_EQ(win::Find(h)->text, "Quorline Checking Email");
}

}  // namespace
