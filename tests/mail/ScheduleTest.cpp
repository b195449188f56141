// The two schedules on the test clock: their tick counts across restarts of
// their timers, ApplySchedule, and the offline schedule's dial, check and
// hang-up (at once, 30 seconds after the notice, or held by OK).
#include <atomic>
#include <chrono>
#include <thread>

#include "MailScenario.h"
#include "platform/afx/WinThread.h"

namespace {

using namespace mail_test;

TEST(Schedule, TickCountsGoOnAcrossRestartsOfTheirTimers) {
    Scenario s;
    Configure(s, nullptr, {});
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kShortInterval, 3);
    s.Run([](Scenario& s) {
        Connect(s);
        s.Advance(121000);
        // Settings applied again: timer 12 restarts, its count goes on.
        s.dlg().LoadSettings();
        s.Advance(59000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 0);
        s.Advance(2000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 1);
        EXPECT_EQ(s.dlg().m_onlineTicks, 0);
        // The next one comes three minutes after that check ended.
        s.Advance(178000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 1);
        s.Advance(4000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 2);
    });
}

TEST(Schedule, ApplyScheduleReadsTheIntervalAndStartsOrStopsTimer13) {
    Scenario s;
    Configure(s, nullptr, {});
    s.Run([](Scenario& s) {
        s.SetNumber(settings::kInterval, 2);
        s.dlg().ApplySchedule(TRUE);
        EXPECT_EQ(s.dlg().m_interval, 2);
        EXPECT_EQ(s.TimerPeriod(13), 60000);
        s.Advance(60000);
        EXPECT_EQ(s.dlg().m_scheduleTicks, 1);
        s.dlg().ApplySchedule(FALSE);
        EXPECT_FALSE(s.TimerRunning(13));
        // Started again, the count goes on: one more minute makes it due.
        s.dlg().ApplySchedule(TRUE);
        s.Advance(60000);
        EXPECT_EQ(s.dlg().m_scheduleTicks, 0);
        EXPECT_TRUE(s.dlg().m_dialing || s.dlg().m_scheduleDial);
    });
}

struct OfflineCase {
    const char* name;
    bool mail;
    bool clickOk;
    bool closeBox = false;  // closed with the close box instead: only hidden
};

class OfflineSchedule : public testing::TestWithParam<OfflineCase> {};

// Steps the clock until the check that the schedule started has ended.
void UntilChecked(Scenario& s) {
    ASSERT_TRUE(s.AdvanceUntilLog(" Check Email\r\n", 70000));
    clk::Ms limit = s.clock().Now() + 10000;
    while (s.TimerRunning(16) && s.clock().Step(limit)) {
    }
    ASSERT_FALSE(s.TimerRunning(16));
}

TEST_P(OfflineSchedule, DialsChecksAndHangsUp) {
    const OfflineCase c = GetParam();
    DovecotServer server;
    server.AddMailbox("ann", "secret",
                      c.mail ? std::vector<std::string>{kAnn1, kAnn2} : std::vector<std::string>{});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.SetNumber(settings::kSchedule, 1);
    s.SetNumber(settings::kInterval, 1);
    s.Run([&](Scenario& s) {
        ASSERT_FALSE(LineUp());
        UntilChecked(s);
        EXPECT_NE(s.Log().find("Connected to Internet.\r\n"), std::string::npos);
        EXPECT_EQ(s.Log().find("Launching"), std::string::npos);
        EXPECT_FALSE(s.dlg().m_scheduleDial);
        EXPECT_EQ(s.TimerPeriod(13), 60000);
        if (!c.mail) {
            EXPECT_EQ(s.dlg().m_notice, nullptr);
            s.Advance(4000);  // the hang-up's pause
            EXPECT_FALSE(LineUp());
            EXPECT_NE(s.Log().find("Disconnect.\r\n"), std::string::npos);
            EXPECT_FALSE(s.Ended());
            return;
        }
        HWND notice = NoticeWindow(s);
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(notice, ids::kNoticeWarning)));
        EXPECT_EQ(Text(notice, ids::kMailCount), "0:00");
        EXPECT_EQ(s.TimerPeriod(17), 30000);
        if (c.clickOk) {
            s.Advance(5000);
            ::SendMessageA(::GetDlgItem(notice, IDOK), BM_CLICK, 0, 0);
            EXPECT_FALSE(::IsWindowVisible(notice));
            EXPECT_TRUE(s.dlg().m_hold);
            s.Advance(3000);
            EXPECT_EQ(Text(notice, ids::kMailCount), "0:05");  // the counter stopped
        } else {
            if (c.closeBox) {
                ::SendMessageA(notice, WM_CLOSE, 0, 0);
                EXPECT_FALSE(::IsWindowVisible(notice));
                EXPECT_FALSE(s.dlg().m_hold);
            }
            // The counter runs to 0:29, then it and the warning go.
            s.Advance(26350);
            EXPECT_EQ(Text(notice, ids::kMailCount), "0:29");
            s.Advance(900);
            EXPECT_EQ(Text(notice, ids::kMailCount), "");
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(notice, ids::kNoticeWarning)));
        }
        s.Advance(c.clickOk ? 21800 : 2600);
        EXPECT_TRUE(LineUp());  // 29.8 s after the notice
        s.Advance(5000);
        EXPECT_EQ(LineUp(), c.clickOk);
        EXPECT_EQ(Count(s.Log(), "Disconnect.\r\n"), c.clickOk ? 0 : 1);
        EXPECT_FALSE(s.dlg().m_hold);
        EXPECT_FALSE(s.dlg().m_scheduleDial);
        EXPECT_FALSE(s.Ended());
    });
}

INSTANTIATE_TEST_SUITE_P(Mail, OfflineSchedule,
                         testing::Values(OfflineCase{"NoMailHangsUpAtOnce", false, false},
                                         OfflineCase{"MailHangsUpAfterThirtySeconds", true, false},
                                         OfflineCase{"OkHoldsTheLine", true, true},
                                         OfflineCase{"TheCloseBoxOnlyHides", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Schedule, DueWhileOnlineOnlyChecksAndTheLineStaysUp) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {kAnn1});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.SetNumber(settings::kSchedule, 1);
    s.SetNumber(settings::kInterval, 1);
    s.Run([&](Scenario& s) {
        Connect(s);
        UntilChecked(s);
        HWND notice = NoticeWindow(s);
        ASSERT_NE(notice, nullptr);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(notice, ids::kNoticeWarning)));
        EXPECT_FALSE(s.TimerRunning(17));
        s.Advance(40000);
        EXPECT_TRUE(LineUp());
        EXPECT_EQ(s.Log().find("Disconnect."), std::string::npos);
    });
}

TEST(Schedule, AScheduleConnectionWithoutACheckGoesBackToIdle) {
    Scenario s;
    Configure(s, nullptr, {});
    s.SetNumber(settings::kSchedule, 1);
    s.Run([](Scenario& s) {
        // The dial's "Connected" arrives, but the line is down again.
        s.dlg().m_scheduleDial = 1;
        s.dlg().KillTimer(13);
        s.dlg().OnConnected(1);
        EXPECT_FALSE(s.dlg().m_scheduleDial);
        EXPECT_TRUE(s.TimerRunning(9));
        EXPECT_TRUE(s.TimerRunning(13));
        EXPECT_EQ(Count(s.Log(), "Check Email"), 0);
    });
}

// A worker the clock waits for until the test lets it end.
std::atomic<bool> g_workerMayEnd{false};
UINT WaitUntilLetGo(void*) {
    while (!g_workerMayEnd) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

TEST(Schedule, AScheduleConnectionWhileAWorkerStillRunsHangsUpAndGoesIdle) {
    Scenario s;
    Configure(s, nullptr, {});
    s.SetNumber(settings::kSchedule, 1);
    s.Run([](Scenario& s) {
        Connect(s);
        // An earlier check's worker is still waiting for its server when the
        // schedule's dial comes up: no check can start, so the line goes.
        s.dlg().m_mailThread = AfxBeginThread(WaitUntilLetGo, nullptr);
        s.dlg().m_scheduleDial = 1;
        s.dlg().OnConnected(1);
        EXPECT_FALSE(LineUp());
        EXPECT_NE(s.Log().find("Disconnect."), std::string::npos);
        EXPECT_FALSE(s.dlg().m_scheduleDial);
        EXPECT_TRUE(s.TimerRunning(13));
        EXPECT_EQ(Count(s.Log(), "Check Email"), 0);
        g_workerMayEnd = true;
        s.Advance(2000);
    });
}

}  // namespace
