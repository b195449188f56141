// A clock moved by the test: it steps one due event at a time, in time
// order, across window timers and the waits of worker threads, and after each
// step waits until every message it caused has been handled.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/clock/Clock.h"

namespace clk {

class TestClock : public Clock {
  public:
    explicit TestClock(std::time_t wallStart = 1'700'000'000);
    Ms Now() const override;
    std::time_t WallTime() const override;
    std::uint64_t Schedule(Ms due, std::function<void()> fn) override;
    void Cancel(std::uint64_t id) override;
    void SleepOnWindowThread(Ms delay) override;
    bool AddWait(const std::shared_ptr<Wait::State>& wait, Ms due) override;
    void RemoveWait(const std::shared_ptr<Wait::State>& wait) override;
    void ActivityChanged(int delta) override;

    // Moves time forward by delay, running everything that falls due on the
    // way. Call on the window thread.
    void Advance(Ms delay);
    // Moves time to the next due event and runs it; false when none is due
    // before the limit.
    bool Step(Ms limit);
    // Runs what is due now and waits until background work is idle.
    void Settle();
    // Time of the next due event, or -1.
    Ms NextDue() const;

  private:
    void RunTo(Ms target);
    void WaitQuiet();

    mutable std::mutex m_mutex;
    Ms m_now = 0;
    std::time_t m_wallStart;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_seq = 0;
    struct Event {
        Ms due;
        std::uint64_t seq;
        std::uint64_t id;  // 0 for a wait
        std::function<void()> fn;
        std::shared_ptr<Wait::State> wait;
    };
    std::vector<Event> m_events;
    int m_active = 0;
    std::condition_variable m_quiet;
};

// The installed clock as a test clock (null when the real one runs).
TestClock* GetTestClock();

}  // namespace clk
