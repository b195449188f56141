// A clock wait and a wake from another thread keep the test clock's count of
// running work exact: the clock takes no step while the count is above zero,
// so a count left behind stops every later step for good.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/clock/TestClock.h"

namespace {

// The test clock, counting what the waits tell it.
class CountingClock : public clk::TestClock {
  public:
    void ActivityChanged(int delta) override {
        active += delta;
        TestClock::ActivityChanged(delta);
    }
    std::atomic<int> active{0};
};

class ClockWait : public testing::Test {
  protected:
    void SetUp() override {
        auto owned = std::make_unique<CountingClock>();
        m_clock = owned.get();
        clk::Install(std::move(owned));
    }
    CountingClock* m_clock = nullptr;
};

TEST_F(ClockWait, AWakeAfterAWaitThatWasAlreadyDueCountsNothing) {
    {
        clk::Activity work;
        clk::Wait wait;
        EXPECT_TRUE(wait.Until(m_clock->Now(), work));  // due already: nothing waits
        wait.Wake();                                    // late, from whoever thought the wait was still on
    }
    EXPECT_EQ(m_clock->active, 0);
}

TEST_F(ClockWait, AWakeBeforeTheWaitEndsItAtOnceAndCountsNothing) {
    {
        clk::Activity work;
        clk::Wait wait;
        wait.Wake();
        EXPECT_FALSE(wait.Until(m_clock->Now() + 1000, work));
    }
    EXPECT_EQ(m_clock->active, 0);
}

TEST_F(ClockWait, AWakeWhileWaitingCountsTheWaiterOnceAgain) {
    clk::Wait wait;
    std::atomic<bool> waiting{false}, woken{false};
    std::thread waiter([&] {
        clk::Activity work;
        waiting = true;
        woken = !wait.Until(m_clock->Now() + 60000, work);
    });
    while (!waiting || m_clock->active != 0) std::this_thread::yield();  // suspended in its wait
    wait.Wake();
    waiter.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(m_clock->active, 0);
}

}  // namespace
