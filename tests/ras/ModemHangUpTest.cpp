// Hanging up a modem after pppd: DTR dropped for a second, then, where a
// carrier still shows, the escape between guard times and ATH0; on the test
// clock.
#include "platform/ras/ModemHangUp.h"

#include <thread>

#include "ras/RasFixture.h"

namespace {

class FakeLines : public ras::ModemHangUp::Lines {
  public:
    FakeLines(bool hasDtr, bool carrier) : m_hasDtr(hasDtr), m_carrier(carrier) {}
    bool SetDtr(bool on) override {
        if (m_hasDtr) Event(on ? "DTR on" : "DTR off");
        return m_hasDtr;
    }
    bool Carrier() override { return m_carrier; }
    void Send(const std::string& text) override { Event(text); }

    std::vector<std::string> events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

  private:
    void Event(const std::string& what) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::to_string(clk::Get().Now()) + " " + what);
    }
    bool m_hasDtr, m_carrier;
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

class ModemHangUpTest : public RasTest {};

TEST_F(ModemHangUpTest, DtrDropsForASecondAndAModemStillOnTheLineGetsTheEscapeAndATH0) {
    struct Row {
        bool hasDtr, carrier;
        std::vector<std::string> events;
    };
    const Row rows[] = {
        // A modem that obeys DTR has let the carrier go when DTR is back.
        {true, false, {"0 DTR off", "1000 DTR on"}},
        // One that ignores it (&D0) is still connected: silence, +++, silence, ATH0.
        {true, true, {"0 DTR off", "1000 DTR on", "2200 +++", "3400 ATH0\r"}},
        // A device without modem lines: nothing to do.
        {false, true, {}},
    };
    for (const auto& r : rows) {
        FakeLines lines(r.hasDtr, r.carrier);
        std::atomic<bool> done{false};
        const clk::Ms start = clk::Get().Now();
        ASSERT_EQ(start % 100, 0);
        // Counted from here, so that the clock waits for the worker's first step.
        clk::Activity counted;
        std::thread worker([&, activity = std::move(counted)]() mutable {
            clk::Wait wait;
            ras::ModemHangUp::Run(lines, [&](long ms) { wait.For(ms, activity); });
            activity.Release();
            done = true;
        });
        for (int i = 0; i < 100 && !done; ++i) {
            m_clock->Settle();
            if (!done) m_clock->Advance(100);
        }
        worker.join();
        std::vector<std::string> relative;
        for (const auto& e : lines.events()) {
            const size_t blank = e.find(' ');
            relative.push_back(std::to_string(std::stoll(e.substr(0, blank)) - start) + e.substr(blank));
        }
        EXPECT_EQ(relative, r.events) << "carrier " << r.carrier;
    }
}

}  // namespace
