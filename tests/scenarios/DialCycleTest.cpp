// The dial cycle on the simulated line and the test clock: the outcomes of a
// call, the redial and time-out waits, Next and Stop, and the number plan.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "res/ResourceIds.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

// The wait before a dial while the line is asked whether it is free. It comes on top of the delay,
// so the first dial is at 300 ms and a redial after 30100 ms is at 30400.
constexpr clk::Ms kLineFreePoll = 300;
constexpr clk::Ms kRelease = 1000;  // the line is free again this long after a hang-up

// A configured user who dials the entry "Net"; calls answers every call.
void Configure(Scenario& s, const std::string& calls, DWORD delay = 30, DWORD limitedTime = 60,
               const std::string& normal = "111\r\n222") {
    // The tests call this before Run. One that needs a different phonebook or connection sets it
    // again afterwards, and the later setting counts.
    s.SetPhonebook("[Net]\nnumber = 555-0100\ncalls = " + calls + "\nanswer-after = 1\n");
    s.SetString(settings::kConnection, "Net");
    s.SetNumber(settings::kDelay, delay);
    s.SetNumber(settings::kLimitedTime, limitedTime);
    // The number plan is kept under a key of its own, one number to a line. With the default plan
    // 222 is dialed first and then 111.
    s.SetString(settings::kNormal, normal, settings::kNumbersKey);
}

bool Has(const std::vector<UINT_PTR>& timers, UINT_PTR id) {
    return std::find(timers.begin(), timers.end(), id) != timers.end();
}

// The numbers of the "Dialing" lines, in order.
std::vector<std::string> Dialed(const Scenario& s) {
    std::vector<std::string> numbers;
    // The text before the number and the text after it are eight characters each. The line for 222
    // has 19 characters, so 19 - 8 - 8 leaves 3; for an empty number it has 16 and the result is
    // empty.
    for (const std::string& line : s.LogLines())
        if (line.rfind("Dialing ", 0) == 0) numbers.push_back(line.substr(8, line.size() - 8 - 8));
    return numbers;
}

// Calling and Idle are not opposites: any other mix of the three buttons is neither, so tests ask
// for the one they mean.
bool Calling(const Scenario& s) {
    return s.Enabled(ids::kStop) && s.Enabled(ids::kNext) && !s.Enabled(ids::kStart);
}
bool Idle(const Scenario& s) {
    return !s.Enabled(ids::kStop) && !s.Enabled(ids::kNext) && s.Enabled(ids::kStart);
}

TEST(DialCycle, BusyLineRedialsTheNextNumberAfterTheDelay) {
    Scenario s;
    Configure(s, "busy");
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        // A failed ASSERT leaves only this lambda, not the whole test, so what follows Run is
        // still carried out.
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222 ...... \r\n", 1000));
        EXPECT_EQ(s.clock().Now(), kLineFreePoll);
        EXPECT_TRUE(Calling(s));
        // Timer 2 is the limit on the call, 60 s here, and timer 3 counts the time shown.
        EXPECT_EQ(s.TimerPeriod(2), 60000);
        EXPECT_EQ(s.TimerPeriod(3), 970);
        EXPECT_EQ(s.dlg().m_elapsed, "0:00");

        ASSERT_TRUE(s.AdvanceUntilLog("The line is busy.\r\n", 5000));
        clk::Ms busy = s.clock().Now();
        // The busy answer must stop both timers of the call, leaving only the wait for the redial.
        EXPECT_EQ(s.Timers(), std::vector<UINT_PTR>{4});
        // The delay of 30 s plus 100 ms.
        EXPECT_EQ(s.TimerPeriod(4), 30100);
        EXPECT_TRUE(Calling(s));  // Stop and Next stay usable during the wait
        EXPECT_EQ(s.dlg().m_elapsed, "");

        // Up to 30399 ms nothing may be dialed, and one millisecond more must do it. Together the
        // two checks pin the moment exactly.
        EXPECT_FALSE(s.AdvanceUntilLog("Dialing 111", 30100 + kLineFreePoll - 1));
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111 ...... \r\n", 1));
        EXPECT_EQ(s.clock().Now() - busy, 30100 + kLineFreePoll);
    });
}

TEST(DialCycle, SilentCallTimesOutAndRedialsOnceTheLineIsFree) {
    Scenario s;
    // With a delay of 0 only the extra 100 ms are left for timer 4, so what holds the redial back
    // is the line itself.
    Configure(s, "silent", 0, 60);
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        clk::Ms dialed = s.clock().Now();
        ASSERT_TRUE(s.AdvanceUntilLog("Time out.\r\n", 61000));
        EXPECT_EQ(s.clock().Now() - dialed, 60000);
        EXPECT_EQ(s.Timers(), std::vector<UINT_PTR>{4});
        EXPECT_EQ(s.TimerPeriod(4), 100);
        EXPECT_TRUE(Calling(s));
        // In 60000 ms the counter ticks 61 times, as 61 x 970 is 59170. Unlike after a busy line,
        // the time stays on show.
        EXPECT_EQ(s.dlg().m_elapsed, "1:01");  // the 970 ms counter runs a little fast

        // Timer 4 after 100 ms, then timer 11 asks every 300 ms until the
        // hung-up line is released.
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111", 3000));
        // Counted from the time-out, which came 60000 ms after the dial.
        clk::Ms redial = s.clock().Now() - dialed - 60000;
        EXPECT_GE(redial, kRelease);
        // The line is free after 1000 ms; one poll of 300 ms and the 100 ms of timer 4 may come on
        // top, so 1400 is the most.
        EXPECT_LE(redial, kRelease + kLineFreePoll + 100);
        // The hang-up's own notification (631) added nothing.
        std::vector<std::string> lines = s.LogLines();
        // The last line is the new dial, so the one before it shows that nothing was logged in
        // between.
        EXPECT_EQ(lines.end()[-2], "Time out.");
    });
}

TEST(DialCycle, NextHangsUpAndDialsAfterExactlyTheDelay) {
    Scenario s;
    Configure(s, "silent", 5);
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        s.Advance(2000);
        s.Click(ids::kNext);
        clk::Ms next = s.clock().Now();
        EXPECT_EQ(s.LogLines().back(), "Next phone number.");
        EXPECT_EQ(s.Timers(), std::vector<UINT_PTR>{4});
        // Here the delay is used as it is, 5 x 1000, without the 100 ms added after a busy line or
        // a time-out.
        EXPECT_EQ(s.TimerPeriod(4), 5000);
        // The buttons are idle although timer 4 is running, unlike during the wait after a busy
        // line.
        EXPECT_TRUE(Idle(s));
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111", 6000));
        // The hung-up line is long free after 5 s, so the first poll finds it so and only 300 ms
        // are added.
        EXPECT_EQ(s.clock().Now() - next, 5000 + kLineFreePoll);
    });
}

// Each case its own process: a scenario leaves the line's service behind.
class KeepOnlineSwitch : public ::testing::TestWithParam<DWORD> {};

TEST_P(KeepOnlineSwitch, NoDialToneWaitsWhenKeepingTheConnectionElseStops) {
    const DWORD keep = GetParam();
    Scenario s;
    Configure(s, "no-dialtone");
    s.SetNumber(settings::kKeepOnline, keep);
    s.Run([keep](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("There is no dial tone.\r\n", 5000));
        std::vector<UINT_PTR> timers = s.Timers();
        if (keep) {
            EXPECT_EQ(s.LogLines().back(), "Wait 3 minutes for dial tone.");
            // The three minutes are not one long timer: timer 18 fires each minute.
            EXPECT_EQ(s.TimerPeriod(18), 60000);
            EXPECT_FALSE(Has(timers, 9));
        } else {
            EXPECT_EQ(s.LogLines().back(), "There is no dial tone.");
            // Without the wait for a dial tone, timer 9 is the only one left running.
            EXPECT_EQ(timers, std::vector<UINT_PTR>{9});
            EXPECT_EQ(s.TimerPeriod(9), 10000);
        }
        // No redial is planned in either case.
        EXPECT_FALSE(Has(timers, 4));
        EXPECT_TRUE(Idle(s));
    });
}

TEST_P(KeepOnlineSwitch, UnlistedErrorIsLoggedAndStopsTheCycle) {
    Scenario s;
    Configure(s, "connect");
    // Replaces the phonebook from Configure by one with a password. The stored one differs, so the
    // server refuses the call.
    s.SetPhonebook("[Net]\nnumber = 555-0100\ncalls = connect\nanswer-after = 1\npassword = secret\n");
    s.SetString(settings::kPassword, "wrong");
    s.SetNumber(settings::kKeepOnline, GetParam());
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        // The line is expected with the setting on as well as off, since the test runs for both.
        ASSERT_TRUE(s.AdvanceUntilLog(" KeepOnline disabled.\r\n", 10000));
        std::vector<std::string> lines = s.LogLines();
        EXPECT_EQ(lines.end()[-2], "The server refused the user name or the password.");
        EXPECT_TRUE(Idle(s));
        EXPECT_FALSE(Has(s.Timers(), 9));
        EXPECT_FALSE(Has(s.Timers(), 4));
        // Two minutes are four times the delay of 30 s, so a redial still planned would show up as
        // a second dial.
        s.Advance(120000);
        EXPECT_EQ(Dialed(s).size(), 1u);
        EXPECT_EQ(s.Log().find("Connected"), std::string::npos);
    });
}

INSTANTIATE_TEST_SUITE_P(DialCycle, KeepOnlineSwitch, ::testing::Values(1u, 0u),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST(DialCycle, StopWhileCallingGoesIdleAndIgnoresTheHangUp) {
    Scenario s;
    Configure(s, "silent");
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        s.Advance(3000);
        s.Click(ids::kStop);
        EXPECT_EQ(s.LogLines().back(), "Stop!");
        // Taken after Stop has logged its line. The 5 s that follow are more than the line needs
        // for its release, so a late notice of the hang-up would change the log.
        std::string log = s.Log();
        s.Advance(5000);
        EXPECT_EQ(s.Log(), log);
        EXPECT_TRUE(Idle(s));
        EXPECT_EQ(s.Timers(), std::vector<UINT_PTR>{9});
        EXPECT_FALSE(s.dlg().m_dialing);
        EXPECT_EQ(s.dlg().m_elapsed, "");
    });
}

TEST(DialCycle, DialCommandWhileDialingChangesNothing) {
    Scenario s;
    Configure(s, "silent");
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        s.Advance(1500);
        std::string log = s.Log();
        std::vector<UINT_PTR> timers = s.Timers();
        // Sent as a command because Start is disabled during a call and a click would not stand
        // for this case.
        s.Command(ids::kDialCommand);
        EXPECT_EQ(s.Log(), log);
        EXPECT_EQ(s.Timers(), timers);
        // The plan counts from 0, so 1 is still 222: the command must not move on to the next
        // number.
        EXPECT_EQ(s.dlg().m_planIndex, 1);
    });
}

TEST(DialCycle, CallTimeCounterCarriesIntoTheMinutes) {
    Scenario s;
    // A limit of 1000 s keeps the time-out well away from the twelve ticks counted here.
    Configure(s, "silent", 30, 1000);
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 222", 1000));
        s.Advance(970);
        EXPECT_EQ(s.dlg().m_elapsed, "0:01");
        // The next tick goes on from the text shown, so setting it saves ten minutes of ticks.
        // 9:59 must become 10:00, with the minutes growing to two digits.
        s.dlg().m_elapsed = "9:59";
        s.Advance(970);
        EXPECT_EQ(s.dlg().m_elapsed, "10:00");
        s.Advance(970 * 9);
        // Below ten the seconds keep their leading zero; the next tick checks the step to 10:10.
        EXPECT_EQ(s.dlg().m_elapsed, "10:09");
        s.Advance(970);
        EXPECT_EQ(s.dlg().m_elapsed, "10:10");
    });
}

TEST(DialCycle, PlanIsDialedFromItsSecondEntryAndWraps) {
    Scenario s;
    Configure(s, "busy", 0, 60, "A\r\nB\r\nC");
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        // Ends at the fourth dial, or after 40 x 500 ms of the test clock if the dials do not
        // come.
        for (int i = 0; i < 40 && Dialed(s).size() < 4; ++i) s.Advance(500);
        // The index starts at 0 and is moved on before a dial, so B comes first, and after C it
        // goes back to A.
        EXPECT_EQ(Dialed(s), (std::vector<std::string>{"B", "C", "A", "B"}));
    });
}

TEST(DialCycle, EmptyPlanDialsTheEntrysOwnNumber) {
    Scenario s;
    Configure(s, "busy", 30, 60, "");
    // Only a call that dials the entry's own number connects.
    s.SetPhonebook("[Net]\nnumber = 555-0100\ncalls = busy\ncalls@555-0100 = connect\nanswer-after = 1\n");
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        EXPECT_EQ(Dialed(s), std::vector<std::string>{""});
        // Two blanks stand where the number would be. Dialed relies on this form to give an empty
        // string.
        EXPECT_NE(s.Log().find("Dialing  ...... \r\n"), std::string::npos);
    });
}

// A call that never starts: logged, and the cycle ends as a failed call does:
// idle buttons, the mail dials that waited for it over, and only the offline
// schedule's count running again.
TEST(DialCycle, RefusedCallEndsTheCycle) {
    struct Case {
        const char* connection;
        std::string normal;
        const char* line;
    } cases[] = {
        {"Nope", "111", "The phonebook entry cannot be found."},
        {"Net", std::string(129, '5'),
         "Cannot dial: the number, entry name, user name or password is too long."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Scenario s;
        Configure(s, "connect", 30, 60, c.normal);
        // Takes the place of the entry set by Configure, so that Nope is looked up in a phonebook
        // that has only Net.
        s.SetString(settings::kConnection, c.connection);
        s.Run([&c](Scenario& s) {
            CMainDlg& d = s.dlg();
            // Set by hand as if both mail dials were waiting for this call. The schedule itself is
            // on too, and must outlast the failure while the two waiting dials are cleared.
            d.m_schedule = d.m_scheduleDial = d.m_checkNowDial = 1;
            s.Click(ids::kStart);
            s.Advance(5000);
            EXPECT_EQ(s.LogLines().back(), c.line);
            // The dial line is logged before the call is refused, so it counts as one dial; five
            // seconds later there is still no second.
            EXPECT_EQ(Dialed(s).size(), 1u);
            EXPECT_EQ(s.Log().find("Connected"), std::string::npos);
            EXPECT_FALSE(d.m_dialing);
            EXPECT_FALSE(d.m_scheduleDial);
            EXPECT_FALSE(d.m_checkNowDial);
            EXPECT_EQ(s.Timers(), std::vector<UINT_PTR>{13});
            EXPECT_EQ(s.Caption(), "QuorLine Offline Schedule Check Email");
            EXPECT_TRUE(Idle(s));
        });
    }
}

TEST(DialCycle, PlanKeepsTheFirst999NumbersAndSaysSoAtEachRebuild) {
    std::string normal;
    // One number more than the plan holds.
    for (int i = 1; i <= 1000; ++i) normal += std::to_string(i) + "\r\n";
    Scenario s;
    Configure(s, "busy", 0, 60, normal);
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        // The blank after the 3 keeps numbers such as 30 from matching.
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 3 ", 5000));
        std::vector<std::string> lines = s.LogLines();
        const std::string note = "Only the first 999 numbers of the plan are dialled.";
        // Two dials were made and the plan was rebuilt for each, so the note appears twice.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 2);
        EXPECT_EQ(Dialed(s), (std::vector<std::string>{"2", "3"}));
        // Index 997 is the number 998. The next dial moves to 998, which is 999, and the one after
        // wraps to 0, which is 1. Setting it here saves nearly a thousand calls.
        s.dlg().m_planIndex = 997;  // the last entry that fits comes next, then the first
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 999 ", 5000));
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 1 ", 5000));
        EXPECT_EQ(s.Log().find("Dialing 1000 "), std::string::npos);
    });
}

// true: a dial of the Check-now dialog; false: one of the offline schedule.
class OtherDial : public ::testing::TestWithParam<bool> {};

TEST_P(OtherDial, ConnectionOnlyGoesIdle) {
    const bool checkNow = GetParam();
    Scenario s;
    Configure(s, "connect");
    // A program to launch is set, so that its absence from the log below means it was passed over.
    s.SetString("launch1", "/bin/true");
    s.Run([checkNow](Scenario& s) {
        (checkNow ? s.dlg().m_checkNowDial : s.dlg().m_scheduleDial) = 1;
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        s.Advance(100);
        // No launch: the check-now dialog goes on alone, the schedule checks the mail.
        std::vector<std::string> lines = s.LogLines();
        // Needed before the line next to the last is read.
        ASSERT_GE(lines.size(), 2u);
        // The schedule adds a line of 17 characters: five that vary, which are not compared, and
        // the 12 of the mail check's text.
        if (checkNow)
            EXPECT_EQ(lines.back(), "Connected to Internet.");
        else
            EXPECT_TRUE(lines[lines.size() - 2] == "Connected to Internet." &&
                        lines.back().size() == 17 && lines.back().substr(5) == " Check Email")
                << lines.back();
        EXPECT_TRUE(s.Visible());
        EXPECT_FALSE(s.dlg().m_dialing);
        // Only checked for the check-now dial, because the schedule goes on to the mail and need
        // not be idle yet.
        if (checkNow) {
            EXPECT_TRUE(Idle(s));
            EXPECT_EQ(s.TimerPeriod(9), 10000);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(DialCycle, OtherDial, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CheckNow" : "Schedule"; });

// The notification hands its text over in two steps, the hidden field's text
// and then the Event command; a refresh in between (a tick of the call-time
// counter) must leave the new text for the command to read.
TEST(DialCycle, ARefreshBetweenHandOverAndEventKeepsTheEvent) {
    Scenario s;
    Configure(s, "connect");
    s.Run([](Scenario& s) {
        // Emptied first, so that the event read later can only come from the text set on the
        // field.
        s.dlg().m_event.clear();
        ::SetWindowTextA(::GetDlgItem(s.dlg().m_hWnd, ids::kEvent), "Connected");
        // Called directly to put the refresh exactly between the two steps, which waiting for the
        // timer could not do.
        s.dlg().TickElapsed();
        s.Command(ids::kEventCommand);
        // Exactly one line: the event was neither lost nor handled twice.
        EXPECT_EQ(s.LogLines(), std::vector<std::string>{"Connected to Internet."});
    });
}

}  // namespace

TEST(DialCycle, TheLineMonitorIsStartedWhereItIsInstalled) {
    namespace fs = std::filesystem;
    // QL_TEST_DIR has to be set in the environment before this test runs.
    const fs::path folder = fs::path(std::getenv("QL_TEST_DIR")) / "bin";
    const fs::path ran = folder / "ran";
    fs::create_directories(folder);
    // The stream is a temporary, so the script is written and closed by the end of this statement,
    // before it is made executable and started. It names its output by the full path, whatever
    // folder it runs in.
    std::ofstream(folder / "rasmon.exe") << "#!/bin/sh\necho started >> '" << ran.string() << "'\n";
    fs::permissions(folder / "rasmon.exe", fs::perms::owner_all);
    // Copied into a string because the pointer from getenv may not outlive the setenv below.
    const std::string saved = std::getenv("PATH");
    // The folder goes to the front, so this script is found before any other of the same name.
    // PATH is changed before the scenario starts.
    setenv("PATH", (folder.string() + ":" + saved).c_str(), 1);
    Scenario s;
    Configure(s, "busy");
    s.Run([&](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing ", 2000));
        // The monitor runs in real time.
        for (int i = 0; i < 100 && !fs::exists(ran); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The loop above gives the script up to 100 x 50 ms, five real seconds, since the test
        // clock has no hold over another process.
        EXPECT_TRUE(fs::exists(ran));
    });
    // Put back for the tests that run after this one in the same process.
    setenv("PATH", saved.c_str(), 1);
}
