// The real clock: monotonic time, and callbacks on the window thread through
// the event loop.
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <map>
#include <thread>

#include "platform/clock/Clock.h"

namespace clk {
namespace {

// Runs callbacks through single-shot Qt timers on the application's thread. Worker waits are timed
// by the waiting threads themselves, so the wait and activity hooks do nothing here.
class RealClock : public Clock {
  public:
    RealClock() : m_start(std::chrono::steady_clock::now()) {}

    Ms Now() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     m_start)
            .count();
    }

    std::time_t WallTime() const override { return std::time(nullptr); }

    // The id is assigned before the timer exists, so a caller on another thread can cancel while
    // the arming step is still queued.
    std::uint64_t Schedule(Ms due, std::function<void()> fn) override {
        std::uint64_t id;
        {
            std::lock_guard lock(m_mutex);
            id = m_nextId++;
        }
        auto arm = [this, id, due, fn = std::move(fn)]() mutable {
            // Created inside arm because a Qt timer fires in the event loop of the thread it
            // belongs to.
            auto* timer = new QTimer();
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, [this, id, timer, fn]() {
                {
                    std::lock_guard lock(m_mutex);
                    m_timers.erase(id);
                }
                // Deferred, as the timer is still emitting its signal. The lock is already
                // released, so fn may itself call Schedule or Cancel.
                timer->deleteLater();
                fn();
            });
            {
                std::lock_guard lock(m_mutex);
                // Cancel got here before the timer was armed: its mark is used up and the timer
                // never starts.
                if (m_cancelled.erase(id)) {
                    delete timer;
                    return;
                }
                m_timers[id] = timer;
            }
            // due is absolute, so time spent in the queue is deducted: due 500 at time 480 waits
            // 20 ms. An overdue one gets 0 and still fires from the event loop, not inside
            // Schedule.
            timer->start(static_cast<int>(std::max<Ms>(0, due - Now())));
        };
        auto* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            arm();
        else
            QMetaObject::invokeMethod(app, std::move(arm), Qt::QueuedConnection);
        return id;
    }

    void Cancel(std::uint64_t id) override {
        QTimer* timer = nullptr;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_timers.find(id);
            if (it == m_timers.end()) {
                // The timer may not be armed yet; the mark tells the queued step to drop it.
                m_cancelled.insert({id, true});
                return;
            }
            timer = it->second;
            m_timers.erase(it);
        }
        timer->stop();
        timer->deleteLater();
    }

    // Like the platform's Sleep: the thread blocks and handles no messages.
    void SleepOnWindowThread(Ms delay) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }

    // False makes Wait::Until time itself on its condition variable.
    bool AddWait(const std::shared_ptr<Wait::State>&, Ms) override { return false; }
    void RemoveWait(const std::shared_ptr<Wait::State>&) override {}
    void ActivityChanged(int) override {}

  private:
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, QTimer*> m_timers;
    std::map<std::uint64_t, bool> m_cancelled;
};

}  // namespace

std::unique_ptr<Clock> MakeRealClock() {
    return std::make_unique<RealClock>();
}

}  // namespace clk
