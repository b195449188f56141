// What a pending wait shares with the clock that fires it.
#pragma once

#include "platform/clock/Clock.h"

namespace clk {

struct Wait::State {
    std::mutex mutex;
    std::condition_variable cv;
    bool fired = false;   // the clock reached the deadline
    bool woken = false;   // Wake() came first
    bool ending = false;  // being ended; the flag above follows
    bool counts = false;  // the waiter holds an activity, resumed by whoever ends the wait
    bool armed = false;   // a waiter is in Until past its first look: only then is it counted again
};

// Ends a pending wait; resumes the waiter's activity on its behalf, so the
// test clock never sees a gap in which the woken work looks idle.
void EndWait(const std::shared_ptr<Wait::State>& state, bool byClock);

}  // namespace clk
