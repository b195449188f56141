// The one source of time for the program: window timers, Sleep, the local
// time and the Remote Access service's delays all go through it. The real
// clock runs on the event loop; the test clock is moved by the test.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>

namespace clk {

using Ms = std::int64_t;  // milliseconds on the clock's own monotonic scale

class Clock;

// A unit of background work (a thread of the Remote Access service, say) that
// the test clock waits for before it takes the next step. Hold one for as
// long as the work may still cause messages; it is suspended while the work
// waits on the clock.
class Activity {
  public:
    Activity();
    ~Activity();
    Activity(Activity&& other) noexcept;
    Activity& operator=(Activity&& other) noexcept;
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;
    void Release();  // ends the activity early
    bool active() const { return m_active; }

  private:
    friend class Wait;
    void Suspend();
    void Resume();
    bool m_active = false;
    bool m_suspended = false;
};

// An interruptible wait on the clock, for threads other than the window
// thread. Until() returns true when the clock reached the deadline and false
// when Wake() was called first; a woken Wait stays woken.
class Wait {
  public:
    Wait();
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
    bool Until(Ms due, Activity& activity);
    bool For(Ms delay, Activity& activity);
    void Wake();
    bool woken() const;

    struct State;  // shared with the clock while the wait is pending

  private:
    std::shared_ptr<State> m_state;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Ms Now() const = 0;
    // Local wall-clock time, as seconds since the epoch.
    virtual std::time_t WallTime() const = 0;
    // Runs fn on the window thread once the clock reaches due; returns an id
    // for Cancel (never 0).
    virtual std::uint64_t Schedule(Ms due, std::function<void()> fn) = 0;
    virtual void Cancel(std::uint64_t id) = 0;
    // Sleep on the window thread: messages keep flowing meanwhile.
    virtual void SleepOnWindowThread(Ms delay) = 0;
    // Registers a pending wait. True when the clock fires it itself (the test
    // clock); false when the waiting thread times its own wait in real time.
    virtual bool AddWait(const std::shared_ptr<Wait::State>& wait, Ms due) = 0;
    virtual void RemoveWait(const std::shared_ptr<Wait::State>& wait) = 0;
    virtual void ActivityChanged(int delta) = 0;
};

Clock& Get();
// Replaces the clock (at start-up or in a test, before anything is scheduled).
void Install(std::unique_ptr<Clock> clock);
std::unique_ptr<Clock> MakeRealClock();

}  // namespace clk
