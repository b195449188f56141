// The modem line in tests: a fake modem on a pseudo-terminal, and the
// stand-in for pppd (fixtures/fake-pppd.cpp), whose record of what it was
// given is kept outside the hive's folder and the state folder.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/ras/PppdLaunch.h"
#include "platform/ras/ProcessIdentity.h"
#include "platform/ras/StateFolder.h"
#include "ras/FakeModem.h"
#include "ras/RasFixture.h"

class PppdTest : public RasTest {
  protected:
    void SetUp() override {
        RasTest::SetUp();
        std::string error;
        ASSERT_TRUE(ras::SelectLine("pppd", &error)) << error;
        char dir[] = "/tmp/ql-fake-pppd-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_recordDir = dir;
        setenv("FAKE_PPPD_RECORD", (m_recordDir + "/record").c_str(), 1);
        setenv("QUORLINE_TEST_PPPD", StandIn().c_str(), 1);
        for (const char* name : {"FAKE_PPPD_EXIT", "FAKE_PPPD_SAY", "FAKE_PPPD_SILENT"}) unsetenv(name);
        ASSERT_FALSE(m_modem.device().empty());
        WritePppdPhonebook("");
    }
    void TearDown() override {
        // Nothing of a test outlives it: hang up what is still up.
        for (const auto& c : Connections()) RasHangUpA(c.hrasconn);
        for (int i = 0; i < 100 && !Connections().empty(); ++i) Pass(100);
        std::remove((m_recordDir + "/record").c_str());
        rmdir(m_recordDir.c_str());
    }

    static std::string StandIn() {
        return QCoreApplication::applicationDirPath().toStdString() + "/fake-pppd";
    }

    // The entry "Modem" on the fake modem, with extra lines.
    void WritePppdPhonebook(const std::string& extra) {
        std::ofstream(reg::HiveFolder() + "/pppd-line.conf")
            << "[Modem]\ndevice = " << m_modem.device()
            << "\ninit = AT&F E1\nnumber = 555-0100\npeer = testisp\nanswer-limit = 30\n"
            << extra;
    }

    // Settles until the call has its outcome; the last notification.
    Note Outcome(HRASCONN h) {
        EXPECT_TRUE(SettleUntil([&] {
            const auto notes = NotesOf(h);
            return !notes.empty() && (notes.back().state == RASCS_Connected || notes.back().error != 0);
        })) << "no outcome";
        const auto notes = NotesOf(h);
        return notes.empty() ? Note{} : notes.back();
    }

    // Moves the clock by ms while real processes (the supervisor, the
    // stand-in) do their part.
    void Pass(clk::Ms ms) {
        m_clock->Advance(ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(10000);
    }

    // Hangs up and waits until the port is free; false when it never is.
    bool HangUpAndRelease(HRASCONN h) {
        RasHangUpA(h);
        for (int i = 0; i < 100; ++i) {
            Pass(100);
            if (State(h) == -1) return true;
        }
        return false;
    }

    // After a hang-up: the lock is gone and the entry dials and connects again.
    void ExpectThePortFree(const std::string& lock) {
        struct stat st {};
        EXPECT_NE(lstat(lock.c_str(), &st), 0) << lock;
        HRASCONN again = 0;
        ASSERT_EQ(Dial("Modem", &again), 0u);
        EXPECT_EQ(Outcome(again).state, RASCS_Connected);
    }

    // What the stand-in wrote down: each "key value" line.
    std::multimap<std::string, std::string> StandInRecord() {
        std::ifstream in(m_recordDir + "/record");
        std::multimap<std::string, std::string> record;
        for (std::string line; std::getline(in, line);) {
            const size_t blank = line.find(' ');
            if (blank != std::string::npos) record.emplace(line.substr(0, blank), line.substr(blank + 1));
        }
        return record;
    }

    // The call's record as the state folder holds it.
    static ras::CallRecord Record(HRASCONN h) {
        ras::StateFolder folder;
        std::string why;
        folder.Open("pppd", "", &why);
        ras::StateFolder::Lock lock(folder);
        return folder.ReadCall(h).value_or(ras::CallRecord{});
    }
    static ras::ProcessIdentity Kept(HRASCONN h, const char* key) {
        auto r = Record(h);
        return ras::ProcessIdentity::Parse(r.kept[key]);
    }

    FakeModem m_modem;
    std::string m_recordDir;
};
