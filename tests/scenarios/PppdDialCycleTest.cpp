// The dial cycle on the modem line: a fake modem on a pseudo-terminal and a
// stand-in for pppd. A set-up fault of pppd is logged with its cause and
// ends the cycle instead of redialling; a busy line redials as ever; a
// refused login and the program's time limit end calls as on the simulated line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <fstream>

#include "platform/ras/PppdLaunch.h"
#include "platform/ras/ProcessIdentity.h"
#include "platform/ras/RasApi.h"
#include "platform/ras/StateFolder.h"
#include "platform/reg/RegApi.h"
#include "ras/FakeModem.h"
#include "res/ResourceIds.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

// The default set-up after the stored profile.
const char kSetUp[] = "ATE1V1Q0&C1&D2";

class PppdDialCycle : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ras::SelectLine("pppd", &error)) << error;
        setenv("QUORLINE_TEST_PPPD",
               (QCoreApplication::applicationDirPath() + "/fake-pppd").toStdString().c_str(), 1);
        unsetenv("FAKE_PPPD_RECORD");
        std::ofstream(reg::HiveFolder() + "/pppd-line.conf")
            << "[Net]\ndevice = " << m_modem.device() << "\npeer = testisp\nanswer-limit = 30\n";
        s.SetString(settings::kConnection, "Net");
        s.SetNumber(settings::kDelay, 30);
        s.SetNumber(settings::kLimitedTime, 60);
        s.SetString(settings::kNormal, "111\r\n222", settings::kNumbersKey);
    }

    // Lets the modem and the stand-in answer in real time; the clock stands
    // still meanwhile, so no limit of the dialogue can pass first.
    static bool RunUntilLog(Scenario& s, const std::string& text) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (s.Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > limit) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            s.Advance(0);
        }
        return true;
    }

    // Nothing of a case outlives it: the cases of one run share the line's
    // state, and a release still waiting would hold the next case's port.
    void TearDown() override {
        for (int i = 0; i < 200; ++i) {
            RASCONN conns[4] = {};
            conns[0].dwSize = sizeof conns[0];
            DWORD bytes = sizeof conns, count = 0;
            if (RasEnumConnectionsA(conns, &bytes, &count) != 0 || count == 0) return;
            for (DWORD c = 0; c < count; ++c) RasHangUpA(conns[c].hrasconn);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            s.Advance(100);
        }
        ADD_FAILURE() << "a call of the case is still listed";
    }

    // The one call the service lists, and the kept identities of its pppd
    // and its supervisor.
    static HRASCONN TheCall(ras::ProcessIdentity* pppd = nullptr,
                            ras::ProcessIdentity* supervisor = nullptr) {
        RASCONN conn{};
        conn.dwSize = sizeof conn;
        DWORD bytes = sizeof conn, count = 0;
        if (RasEnumConnectionsA(&conn, &bytes, &count) != 0 || count != 1) return 0;
        ras::StateFolder folder;
        std::string why;
        folder.Open("pppd", "", &why);
        ras::StateFolder::Lock lock(folder);
        auto record = folder.ReadCall(conn.hrasconn);
        auto kept = [&](const char* key) {
            return record ? ras::ProcessIdentity::Parse(record->kept[key]) : ras::ProcessIdentity{};
        };
        if (pppd) *pppd = kept(ras::kept::kPppd);
        if (supervisor) *supervisor = kept(ras::kept::kSupervisor);
        return conn.hrasconn;
    }
    // Waits in real time until the process has ended; false past a bound.
    static bool Ended(const ras::ProcessIdentity& process) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (process.Alive() && std::chrono::steady_clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !process.Alive();
    }
    // Hangs up and lets the supervisor end pppd; true once the port is free.
    static bool HangUpAndRelease(Scenario& s, HRASCONN h) {
        RasHangUpA(h);
        for (int i = 0; i < 200; ++i) {
            if (TheCall() == 0) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            s.Advance(100);
        }
        return false;
    }
    static size_t Count(const std::string& log, const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    FakeModem m_modem;
    Scenario s;
};

TEST_F(PppdDialCycle, APppdSetUpFaultIsLoggedWithItsCauseAndStopsTheCycle) {
    setenv("FAKE_PPPD_EXIT", "4", 1);
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        ASSERT_TRUE(RunUntilLog(s, "pppd finds no PPP support in the kernel (/dev/ppp is missing).\r\n"));
        ASSERT_TRUE(RunUntilLog(s, " KeepOnline disabled.\r\n"));
        EXPECT_TRUE(s.Enabled(ids::kStart));
        EXPECT_FALSE(s.Enabled(ids::kStop));
        EXPECT_FALSE(s.TimerRunning(4));  // no redial
    });
    unsetenv("FAKE_PPPD_EXIT");
}

TEST_F(PppdDialCycle, ABusyModemRedialsTheNextNumberAndAConnectIsLogged) {
    m_modem.SetResult("222", "BUSY");
    s.Run([&](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        ASSERT_TRUE(RunUntilLog(s, "The line is busy.\r\n")) << testing::PrintToString(m_modem.Commands());
        EXPECT_TRUE(s.TimerRunning(4));
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111", 31000));
        ASSERT_TRUE(RunUntilLog(s, "Connected to Internet.")) << testing::PrintToString(m_modem.Commands());
        EXPECT_EQ(m_modem.Commands(),
                  (std::vector<std::string>{"ATZ", kSetUp, "ATDT222", "ATZ", kSetUp, "ATDT111"}));
        HRASCONN h = 0;
        RASCONN conn{};
        conn.dwSize = sizeof conn;
        DWORD bytes = sizeof conn, count = 0;
        ASSERT_EQ(RasEnumConnectionsA(&conn, &bytes, &count), 0u);
        ASSERT_EQ(count, 1u);
        h = conn.hrasconn;
        EXPECT_TRUE(HangUpAndRelease(s, h));
    });
}

// pppd ends with 16 when the modem hangs up: the connection watch sees the
// drop and keep-connection dials again.
TEST_F(PppdDialCycle, ALinkThatDropsIsDialledAgainWithKeepConnection) {
    s.SetNumber(settings::kKeepOnline, 1);
    s.SetString(settings::kNormal, "111", settings::kNumbersKey);
    s.Run([&](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111", 1000));
        ASSERT_TRUE(RunUntilLog(s, "Connected to Internet.\r\n"));
        ras::ProcessIdentity pppd, supervisor;
        const HRASCONN first = TheCall(&pppd, &supervisor);
        ASSERT_TRUE(pppd.Signal(SIGHUP));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        RASCONNSTATUS status{};
        status.dwSize = sizeof status;
        while ((RasGetConnectStatusA(first, &status) != 0 || status.rasconnstate != RASCS_Disconnected) &&
               std::chrono::steady_clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_EQ(status.rasconnstate, RASCS_Disconnected);
        EXPECT_EQ(status.dwError, ERROR_PORT_DISCONNECTED);

        // The supervisor's end frees the port, in real time: it comes first,
        // or the clock could run past the release's bound before it.
        ASSERT_TRUE(Ended(supervisor));

        // The watch's next look hangs up, and the call is placed once the port is free.
        const size_t dialled = Count(s.Log(), "Dialing 111");
        ASSERT_TRUE(s.AdvanceUntilLog(
            std::string(s.Log().substr(s.Log().rfind("Connected to Internet."))) + "Dialing 111", 15000));
        EXPECT_EQ(Count(s.Log(), "Dialing 111"), dialled + 1);
        ASSERT_TRUE(
            RunUntilLog(s, "Connected to Internet.\r\nDialing 111 ...... \r\nConnected to Internet.\r\n"));
        const HRASCONN second = TheCall();
        EXPECT_NE(second, first);
        EXPECT_TRUE(HangUpAndRelease(s, second));
    });
}

// pppd ends with 19 when the provider refuses the login: the same text and
// the same end of the cycle as the simulated line's refusal.
TEST_F(PppdDialCycle, ARefusedLoginEndsTheCycleAsOnTheSimulatedLine) {
    setenv("FAKE_PPPD_EXIT", "19", 1);
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        ASSERT_TRUE(
            RunUntilLog(s, "The server refused the user name or the password.\r\n KeepOnline disabled.\r\n"))
            << s.Log();
        EXPECT_TRUE(s.Enabled(ids::kStart));
        EXPECT_FALSE(s.TimerRunning(4));
    });
    unsetenv("FAKE_PPPD_EXIT");
}

// A modem that never answers the dial: the program's own time limit gives
// the call up before the line's answer limit, and the next number is dialled.
TEST_F(PppdDialCycle, TheTimeLimitGivesUpASilentModemAndTheNextNumberIsDialled) {
    s.SetNumber(settings::kLimitedTime, 20);
    m_modem.SetResult("222", "");
    s.Run([&](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        // The dial has reached the modem before the clock runs on.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_modem.Commands().size() < 3 && std::chrono::steady_clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_EQ(m_modem.Commands(), (std::vector<std::string>{"ATZ", kSetUp, "ATDT222"}));
        ASSERT_TRUE(s.AdvanceUntilLog("Time out.\r\n", 21000)) << s.Log();
        EXPECT_EQ(s.Log().find("There is no answer."), std::string::npos);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111", 31000)) << s.Log();
        ASSERT_TRUE(RunUntilLog(s, "Connected to Internet.")) << testing::PrintToString(m_modem.Commands());
        EXPECT_TRUE(HangUpAndRelease(s, TheCall()));
    });
}

}  // namespace
