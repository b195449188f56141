#include "platform/win/WindowThread.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace win {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    std::atomic<int> pending{0};
    std::atomic<bool> drainQueued{false};
};

Queue& queue() {
    static Queue q;
    return q;
}

std::thread::id& windowThread() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}

void QueueDrain() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (!queue().drainQueued.exchange(true))
        QMetaObject::invokeMethod(
            app,
            [] {
                queue().drainQueued = false;
                DrainPosted();
            },
            Qt::QueuedConnection);
}

}  // namespace

void SetWindowThread() {
    windowThread() = std::this_thread::get_id();
}

bool OnWindowThread() {
    return std::this_thread::get_id() == windowThread();
}

void Post(std::function<void()> fn) {
    {
        std::lock_guard lock(queue().mutex);
        queue().calls.push_back(std::move(fn));
        ++queue().pending;
    }
    QueueDrain();
}

int DrainPosted() {
    int ran = 0;
    // Only what was queued before this drain started runs now; calls queued
    // meanwhile wait for the next turn of the event loop, so a handler that
    // posts to itself cannot starve the loop.
    std::size_t budget;
    {
        std::lock_guard lock(queue().mutex);
        budget = queue().calls.size();
    }
    while (budget--) {
        std::function<void()> fn;
        {
            std::lock_guard lock(queue().mutex);
            if (queue().calls.empty()) break;
            fn = std::move(queue().calls.front());
            queue().calls.pop_front();
        }
        // Taken off the queue, it no longer counts as pending: a call that
        // runs a modal loop would otherwise never let the test clock settle.
        --queue().pending;
        fn();
        ++ran;
    }
    {
        std::lock_guard lock(queue().mutex);
        if (!queue().calls.empty()) QueueDrain();
    }
    return ran;
}

int PendingPosts() {
    return queue().pending;
}

namespace {
// Every cross-thread call waits on this one condition, so a stop can wake
// them all.
std::mutex g_invokeMutex;
std::condition_variable g_invokeDone;
std::atomic<bool> g_stopped{false};

struct Call {
    bool started = false;  // the window thread took it
    bool done = false;
    bool abandoned = false;  // its caller left: never run it
};
}  // namespace

void StopWindowThread() {
    {
        std::lock_guard lock(g_invokeMutex);
        g_stopped = true;
    }
    g_invokeDone.notify_all();
}

bool Invoke(const std::function<void()>& fn) {
    if (OnWindowThread()) {
        fn();
        return true;
    }
    auto call = std::make_shared<Call>();
    {
        std::lock_guard lock(g_invokeMutex);
        if (g_stopped) return false;
    }
    Post([call, &fn] {
        {
            std::lock_guard lock(g_invokeMutex);
            if (call->abandoned) return;
            call->started = true;
        }
        fn();
        {
            std::lock_guard lock(g_invokeMutex);
            call->done = true;
        }
        g_invokeDone.notify_all();
    });
    std::unique_lock lock(g_invokeMutex);
    g_invokeDone.wait(lock, [&] { return call->done || (g_stopped && !call->started); });
    if (call->done) return true;
    call->abandoned = true;
    return false;
}

}  // namespace win
