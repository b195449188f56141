/*
 * Simulates time for tests by keeping callbacks and worker waits in one event list and moving
 * m_now only on request. Advance and Settle go through RunTo, which repeats Step up to a target;
 * each step runs the earliest event and then lets WaitQuiet handle messages until background work
 * is idle. Worker threads take part through AddWait, RemoveWait and ActivityChanged. m_mutex
 * guards the list, the time and the activity count, and is released before a callback or EndWait
 * runs, because both may call back into the clock.
 */
#include "platform/clock/TestClock.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>

#include "platform/clock/ClockState.h"
#include "platform/win/WindowThread.h"

namespace clk {

TestClock* GetTestClock() {
    return dynamic_cast<TestClock*>(&Get());
}

TestClock::TestClock(std::time_t wallStart) : m_wallStart(wallStart) {}

Ms TestClock::Now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::time_t TestClock::WallTime() const {
    std::lock_guard lock(m_mutex);
    // Whole seconds only: at 2500 ms the wall time has moved by 2.
    return m_wallStart + static_cast<std::time_t>(m_now / 1000);
}

std::uint64_t TestClock::Schedule(Ms due, std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    std::uint64_t id = m_nextId++;
    m_events.push_back({due, m_seq++, id, std::move(fn), nullptr});
    return id;
}

void TestClock::Cancel(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_events, [id](const Event& e) { return e.id == id; });
}

bool TestClock::AddWait(const std::shared_ptr<Wait::State>& wait, Ms due) {
    std::lock_guard lock(m_mutex);
    m_events.push_back({due, m_seq++, 0, nullptr, wait});
    m_quiet.notify_all();
    return true;
}

void TestClock::RemoveWait(const std::shared_ptr<Wait::State>& wait) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_events, [&wait](const Event& e) { return e.wait == wait; });
}

void TestClock::ActivityChanged(int delta) {
    std::lock_guard lock(m_mutex);
    m_active += delta;
    m_quiet.notify_all();
}

Ms TestClock::NextDue() const {
    std::lock_guard lock(m_mutex);
    Ms best = -1;
    for (const auto& e : m_events)
        if (best < 0 || e.due < best) best = e.due;
    return best;
}

void TestClock::SleepOnWindowThread(Ms delay) {
    // The window thread handles no messages while it sleeps; the work of
    // other threads goes on, so their waits that fall due are released.
    std::vector<std::shared_ptr<Wait::State>> due;
    {
        std::lock_guard lock(m_mutex);
        // Time jumps by the whole delay, but callbacks stay listed. After a sleep from 0 to 100,
        // one due at 40 runs in a later step, with the time still 100.
        m_now += delay;
        for (const auto& e : m_events)
            if (e.wait && e.due <= m_now) due.push_back(e.wait);
    }
    for (auto& w : due) EndWait(w, true);
}

bool TestClock::Step(Ms limit) {
    Event event;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::min_element(m_events.begin(), m_events.end(), [](const Event& a, const Event& b) {
            // Events due at the same time run in the order they were added.
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (it == m_events.end() || it->due > limit) return false;
        event = *it;
        if (!event.wait) m_events.erase(it);  // a wait leaves when its waiter returns
        // An overdue event must not turn time back.
        m_now = std::max(m_now, event.due);
    }
    if (event.wait)
        EndWait(event.wait, true);
    else
        event.fn();
    WaitQuiet();
    return true;
}

void TestClock::RunTo(Ms target) {
    // Work already under way gets to register its timers and waits before the first event is
    // chosen.
    WaitQuiet();
    while (Step(target)) {
    }
    std::lock_guard lock(m_mutex);
    // Time ends at the target even if the last event came earlier: with events at 30 and 70 and a
    // target of 100, it ends at 100.
    m_now = std::max(m_now, target);
}

void TestClock::Advance(Ms delay) {
    RunTo(Now() + delay);
}

void TestClock::Settle() {
    RunTo(Now());
}

void TestClock::WaitQuiet() {
    // Handle every message caused so far, including sends and posts from
    // other threads, until no background work is running.
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        win::DrainPosted();
        std::unique_lock lock(m_mutex);
        // A fired wait stays listed until its waiter calls RemoveWait, so until then the worker
        // has not fully resumed. The lock order here is the clock's mutex, then the wait's; code
        // holding a wait's mutex must not call the clock.
        bool firedWaitPending = std::any_of(m_events.begin(), m_events.end(), [](const Event& e) {
            if (!e.wait) return false;
            std::lock_guard l(e.wait->mutex);
            return e.wait->fired || e.wait->woken;
        });
        if (m_active == 0 && !firedWaitPending && win::PendingPosts() == 0) return;
        // The short limit brings the loop back to handling messages even without a notification,
        // since a worker may be blocked until this thread answers its send.
        m_quiet.wait_for(lock, std::chrono::milliseconds(2));
    }
}

}  // namespace clk
