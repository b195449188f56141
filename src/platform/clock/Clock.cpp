#include "platform/clock/Clock.h"

#include <chrono>

#include "platform/clock/ClockState.h"

namespace clk {

namespace {
std::unique_ptr<Clock>& Installed() {
    // Never destroyed: a worker that outlives the main thread's exit (a mail
    // check of a silent server) still ends its activity on the clock.
    static auto* clock = new std::unique_ptr<Clock>;
    return *clock;
}
}  // namespace

Clock& Get() {
    auto& clock = Installed();
    if (!clock) clock = MakeRealClock();
    return *clock;
}

void Install(std::unique_ptr<Clock> clock) {
    Installed() = std::move(clock);
}

Activity::Activity() : m_active(true) {
    Get().ActivityChanged(+1);
}

Activity::~Activity() {
    Release();
}

Activity::Activity(Activity&& other) noexcept : m_active(other.m_active), m_suspended(other.m_suspended) {
    other.m_active = false;
}

Activity& Activity::operator=(Activity&& other) noexcept {
    if (this != &other) {
        Release();
        m_active = other.m_active;
        m_suspended = other.m_suspended;
        other.m_active = false;
    }
    return *this;
}

void Activity::Release() {
    if (m_active && !m_suspended) Get().ActivityChanged(-1);
    m_active = false;
    m_suspended = false;
}

void Activity::Suspend() {
    if (m_active && !m_suspended) {
        m_suspended = true;
        Get().ActivityChanged(-1);
    }
}

void Activity::Resume() {
    m_suspended = false;
}

void EndWait(const std::shared_ptr<Wait::State>& state, bool byClock) {
    bool counts;
    {
        std::lock_guard lock(state->mutex);
        if (state->fired || state->woken || state->ending) return;
        if (!state->armed) {
            // Nobody waits (not yet, or no more): a Wake is kept for the
            // next Until, and there is no activity to count again.
            if (!byClock) state->woken = true;
            return;
        }
        state->ending = true;
        counts = state->counts;
    }
    // Counted before the waiter can run again: never a moment of false quiet.
    if (counts) Get().ActivityChanged(+1);
    std::lock_guard lock(state->mutex);
    if (byClock)
        state->fired = true;
    else
        state->woken = true;
    state->cv.notify_all();
}

Wait::Wait() : m_state(std::make_shared<State>()) {}

Wait::~Wait() {
    Get().RemoveWait(m_state);
}

bool Wait::woken() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->woken;
}

void Wait::Wake() {
    EndWait(m_state, false);
}

bool Wait::For(Ms delay, Activity& activity) {
    return Until(Get().Now() + delay, activity);
}

bool Wait::Until(Ms due, Activity& activity) {
    Clock& clock = Get();
    const bool over = clock.Now() >= due;  // read first: the clock's lock comes before ours
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->woken) return false;
        m_state->fired = false;
        m_state->ending = false;
        if (over) return true;
        m_state->counts = activity.m_active && !activity.m_suspended;
        m_state->armed = true;
    }
    // Register while still counted, then suspend: the test clock never sees
    // a moment of quiet in which this wait is not yet known to it. Should it
    // fire the wait in between, EndWait counts the waiter again and the
    // suspension below takes that count back.
    bool counts = m_state->counts;
    bool firedByClock = clock.AddWait(m_state, due);
    if (counts) activity.Suspend();
    std::unique_lock lock(m_state->mutex);
    if (firedByClock) {
        m_state->cv.wait(lock, [&] { return m_state->fired || m_state->woken; });
    } else {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(due - clock.Now());
        m_state->cv.wait_until(lock, deadline, [&] { return m_state->woken; });
        if (!m_state->woken) m_state->fired = true;
    }
    bool reached = m_state->fired;
    m_state->armed = false;
    lock.unlock();
    clock.RemoveWait(m_state);
    if (counts) activity.Resume();
    return reached;
}

}  // namespace clk
