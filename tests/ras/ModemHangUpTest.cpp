// Hanging up a modem after pppd: DTR dropped for a second, then, where a
// carrier still shows, the escape between guard times and ATH0; on the test
// clock. The same hang-up where the supervisor was killed and the process
// that hangs the call up ends pppd itself.
#include "platform/ras/ModemHangUp.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/ras/PppdLaunch.h"
#include "platform/ras/PppdLine.h"
#include "platform/ras/ProcessIdentity.h"
#include "platform/ras/UucpLock.h"
#include "ras/RasFixture.h"

namespace {

// What the modem saw, each event with the clock's time; and, where a lock
// is watched, whether this process held it then.
struct LineLog {
    std::mutex mutex;
    std::vector<std::string> events;
    std::string lock;
};

class FakeLines : public ras::ModemHangUp::Lines {
  public:
    FakeLines(bool hasDtr, bool carrier, std::shared_ptr<LineLog> log)
        : m_hasDtr(hasDtr), m_carrier(carrier), m_log(std::move(log)) {}
    bool SetDtr(bool on) override {
        if (m_hasDtr) Event(on ? "DTR on" : "DTR off");
        return m_hasDtr;
    }
    bool Carrier() override { return m_carrier; }
    void Send(const std::string& text) override { Event(text); }

  private:
    void Event(const std::string& what) {
        std::lock_guard lock(m_log->mutex);
        std::string event = std::to_string(clk::Get().Now()) + " " + what;
        if (!m_log->lock.empty() && ras::UucpLock::Read(m_log->lock) != getpid()) event += " (unlocked)";
        m_log->events.push_back(event);
    }
    bool m_hasDtr, m_carrier;
    std::shared_ptr<LineLog> m_log;
};

class ModemHangUpTest : public RasTest {
  protected:
    // Runs work on a thread of its own that waits on the clock, moving the
    // clock until it is done; the events, timed from the start.
    std::vector<std::string> Drive(LineLog& log, const std::function<void(clk::Activity&)>& work) {
        std::atomic<bool> done{false};
        const clk::Ms start = clk::Get().Now();
        EXPECT_EQ(start % 100, 0);
        // Counted from here, so that the clock waits for the worker's first step.
        clk::Activity counted;
        std::thread worker([&, activity = std::move(counted)]() mutable {
            work(activity);
            activity.Release();
            done = true;
        });
        for (int i = 0; i < 100 && !done; ++i) {
            m_clock->Settle();
            if (!done) m_clock->Advance(100);
        }
        worker.join();
        std::lock_guard lock(log.mutex);
        std::vector<std::string> relative;
        for (const auto& e : log.events) {
            const size_t blank = e.find(' ');
            relative.push_back(std::to_string(std::stoll(e.substr(0, blank)) - start) + e.substr(blank));
        }
        return relative;
    }
};

const std::vector<std::string> kEscapeAndATH0 = {"0 DTR off", "1000 DTR on", "2200 +++", "3400 ATH0\r"};

TEST_F(ModemHangUpTest, DtrDropsForASecondAndAModemStillOnTheLineGetsTheEscapeAndATH0) {
    struct Row {
        bool hasDtr, carrier;
        std::vector<std::string> events;
    };
    const Row rows[] = {
        // A modem that obeys DTR has let the carrier go when DTR is back.
        {true, false, {"0 DTR off", "1000 DTR on"}},
        // One that ignores it (&D0) is still connected: silence, +++, silence, ATH0.
        {true, true, kEscapeAndATH0},
        // A device without modem lines: nothing to do.
        {false, true, {}},
    };
    for (const auto& r : rows) {
        auto log = std::make_shared<LineLog>();
        FakeLines lines(r.hasDtr, r.carrier, log);
        const auto events = Drive(*log, [&](clk::Activity& activity) {
            clk::Wait wait;
            ras::ModemHangUp::Run(lines, [&](long ms) { wait.For(ms, activity); });
        });
        EXPECT_EQ(events, r.events) << "carrier " << r.carrier;
    }
}

// A process that stands for pppd: it runs until it is signalled.
pid_t StartStandIn() {
    const pid_t pid = fork();
    if (pid == 0) {
        pause();
        _exit(0);
    }
    return pid;
}

// The supervisor killed while connected: the hang-up ends pppd, and once
// it has gone, the modem is hung up here, under the device's locks.
TEST_F(ModemHangUpTest, AHangUpWithoutTheSupervisorHangsTheModemUpOncePppdHasGone) {
    char dir[] = "/tmp/ql-hangup-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    auto log = std::make_shared<LineLog>();
    log->lock = std::string(dir) + "/LCK..ttyS0";

    const pid_t supervisor = StartStandIn();
    const pid_t pppd = StartStandIn();
    ASSERT_GT(supervisor, 0);
    ASSERT_GT(pppd, 0);
    ras::CallRecord record;
    record.handle = 0x51;
    record.state = RASCS_Connected;
    record.kept[ras::kept::kSupervisor] = ras::ProcessIdentity::Of(supervisor).Text();
    record.kept[ras::kept::kPppd] = ras::ProcessIdentity::Of(pppd).Text();
    record.kept[ras::kept::kDevice] = "/dev/ttyS0";
    record.kept[ras::kept::kLock] = log->lock;
    ASSERT_TRUE(ras::UucpLock::Write(log->lock, pppd));  // pppd holds the lock it was handed
    kill(supervisor, SIGKILL);
    ASSERT_EQ(waitpid(supervisor, nullptr, 0), supervisor);

    std::vector<std::string> opened;
    ras::PppdLine line([&](const std::string& device) {
        opened.push_back(device);
        return std::make_unique<FakeLines>(true, true, log);  // a modem that ignores DTR
    });
    line.HangUp(record);
    int status = 0;
    ASSERT_EQ(waitpid(pppd, &status, 0), pppd);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);

    bool freed = false;
    const auto events =
        Drive(*log, [&](clk::Activity& activity) { freed = line.PortFree(record, activity); });
    EXPECT_TRUE(freed);
    EXPECT_EQ(opened, std::vector<std::string>{"/dev/ttyS0"});
    EXPECT_EQ(events, kEscapeAndATH0);
    EXPECT_EQ(ras::UucpLock::Read(log->lock), 0) << "the lock outlives the hang-up";
    std::remove(log->lock.c_str());
    rmdir(dir);
}

}  // namespace
