// LoadSettings inside the running main window: the members it fills, the
// menu marks it sets and the timers it starts or stops, online and offline;
// and the start-up default of the call time limit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/ras/Service.h"
#include "platform/reg/RegApi.h"
#include "platform/win/WinApi.h"
#include "res/ResourceIds.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

using namespace settings;

// A period no code path of the program uses: a timer that still has it was
// left alone.
constexpr UINT kUntouched = 4321000;

// The CRegistry is a temporary that ends with the statement, so nothing opened here is still alive
// when LoadSettings runs.
void Write(const char* name, DWORD value) {
    CRegistry(kSettingsKey, HKEY_CURRENT_USER).WriteNumber(name, value);
}
// A const char* argument such as r.connection lands in this overload, since a pointer does not
// convert to DWORD. It must not be null, because a std::string is built from it.
void Write(const char* name, const std::string& value) {
    CRegistry(kSettingsKey, HKEY_CURRENT_USER).WriteString(name, value);
}

// Reads the file itself and not through CRegistry, because only the raw text shows under which
// spelling a value was stored. A file that cannot be opened gives an empty string.
std::string HiveText() {
    std::ifstream in(reg::HivePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Has to run before Scenario::Run, so that the main window finds the line connected when it
// starts. A failing ASSERT_EQ leaves only this function; the calling test therefore checks
// IsConnected for itself.
void ConnectNet(Scenario& s) {
    s.SetPhonebook("[Net]\nnumber = 555-0100\n");
    s.SetString(kConnection, "Net");
    HRASCONN h = 0;
    ASSERT_EQ(ras::Service::Get().Connect("Net", "", &h), 0u);
}

// Sets the three timers LoadSettings may leave alone to a period of their own.
void MarkTimers(Scenario& s, std::initializer_list<UINT> ids) {
    // SetTimer with a window and id already in use replaces that timer, so a later start by
    // LoadSettings shows as a changed period. The mark of 4321000 ms is a little over 72 minutes,
    // and the cases do not advance the time while it is set.
    for (UINT id : ids) ::SetTimer(s.dlg().m_hWnd, id, kUntouched, nullptr);
}

// Writes a full set of values for each row and loads them into the same window. The last row's
// zeros and empty strings must therefore displace what the rows before it left in the members.
TEST(LoadSettings, TakesEveryValueAsStored) {
    // storedPassword is the raw text in the store and password is what opening it must give. The
    // marked text "{QL1}AAAA", for instance, is paired with an empty password.
    struct Row {
        const char* what;
        DWORD checkEmail, schedule, interval, shortInterval, keepIcq, keepOnline, exitWhenConnected;
        const char* connection;
        const char* userName;
        const char* storedPassword;  // nullptr: written protected from password
        const char* password;
        DWORD limitedTime, delay;
    };
    const Row rows[] = {
        {"every value set", 1, 1, 180, 30, 1, 1, 1, "Net", "joe", nullptr, "Open sesame", 45, 20},
        {"any non-zero switch is on", 7, 2, 1, 1, 255, 3, 9, "Other ISP", "j o e", nullptr, "p", 1, 1},
        {"a plain password of an earlier version", 0, 0, 5, 6, 0, 0, 0, "Net", "", "plain pw", "plain pw", 90,
         0},
        {"a marked password that does not open", 0, 0, 0, 0, 0, 0, 0, "Net", "joe", "{QL1}AAAA", "", 60, 5},
        // No default here: a time limit of 0 stays 0 until the next start-up.
        {"everything 0 or empty", 0, 0, 0, 0, 0, 0, 0, "", "", "", "", 0, 0},
    };
    Scenario s;
    // Start-up sees this entry; the loop then overwrites the connection. "Other ISP" is not in the
    // phonebook, so LoadSettings has to take the name without looking it up.
    s.SetPhonebook("[Net]\nnumber = 555-0100\n");
    s.SetString(kConnection, "Net");
    s.Run([&](Scenario& s) {
        CMainDlg& d = s.dlg();
        for (const Row& r : rows) {
            Write(kCheckEmail, r.checkEmail);
            Write(kSchedule, r.schedule);
            Write(kInterval, r.interval);
            Write(kShortInterval, r.shortInterval);
            Write(kKeepIcqAlive, r.keepIcq);
            Write(kKeepOnline, r.keepOnline);
            Write(kExitWhenConnected, r.exitWhenConnected);
            Write(kConnection, r.connection);
            Write(kUserName, r.userName);
            // The test is on the pointer and not on the text: the empty string in the last row
            // comes this way and is written as it is.
            if (r.storedPassword) {
                Write(kPassword, r.storedPassword);
            } else {
                CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
                // The protected text is not known beforehand, so the check of m_password below
                // reads the stored value back and compares with that.
                WritePassword(reg, kPassword, r.password);
            }
            Write(kLimitedTime, r.limitedTime);
            Write(kDelay, r.delay);

            // Called directly and not through a restart, because start-up would turn the time
            // limit of 0 in the last row into 60.
            d.LoadSettings();

            // Switches are compared as on or off, so a stored 7 and a member holding 1 agree.
            // Intervals, limit and delay must match exactly.
            EXPECT_EQ(d.m_checkOnline != 0, r.checkEmail != 0) << r.what;
            EXPECT_EQ(d.m_schedule != 0, r.schedule != 0) << r.what;
            EXPECT_EQ(d.m_interval, static_cast<int>(r.interval)) << r.what;
            EXPECT_EQ(d.m_shortInterval, static_cast<int>(r.shortInterval)) << r.what;
            EXPECT_EQ(d.m_keepIcq != 0, r.keepIcq != 0) << r.what;
            EXPECT_EQ(d.m_keepOnline != 0, r.keepOnline != 0) << r.what;
            EXPECT_EQ(d.m_exitWhenConnected != 0, r.exitWhenConnected != 0) << r.what;
            EXPECT_EQ(d.m_connection, r.connection) << r.what;
            EXPECT_EQ(d.m_userName, r.userName) << r.what;
            // Kept as stored: it is opened only while a call is placed.
            EXPECT_EQ(d.m_password, CRegistry(kSettingsKey, HKEY_CURRENT_USER).ReadString(kPassword)) << r.what;
            EXPECT_EQ(UnprotectPassword(d.m_password), r.password) << r.what;
            EXPECT_EQ(d.m_limitedTime, static_cast<int>(r.limitedTime)) << r.what;
            EXPECT_EQ(d.m_delay, static_cast<int>(r.delay)) << r.what;
        }
    });
}

// Each bit of the counter is one switch: 5 is binary 101, so the mail check and keep-online marks
// are set and the ICQ mark is not. Counting up also tests clearing, since the step from 3 to 4
// must remove two marks.
TEST(LoadSettings, MenuMarksFollowTheThreeSwitches) {
    Scenario s;
    s.Run([](Scenario& s) {
        HMENU menu = ::GetMenu(s.dlg().m_hWnd);
        ASSERT_TRUE(menu);
        for (int bits = 0; bits < 8; ++bits) {
            bool check = bits & 1, icq = bits & 2, keep = bits & 4;
            Write(kCheckEmail, check ? 1 : 0);
            Write(kKeepIcqAlive, icq ? 1 : 0);
            Write(kKeepOnline, keep ? 1 : 0);
            s.dlg().LoadSettings();
            // The mask drops the item's other state flags, so the result is either MF_CHECKED or
            // 0.
            auto state = [menu](UINT id) { return ::GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED; };
            EXPECT_EQ(state(ids::kCmdEnableCheck), check ? MF_CHECKED : 0u) << bits;
            EXPECT_EQ(state(ids::kCmdKeepIcq), icq ? MF_CHECKED : 0u) << bits;
            EXPECT_EQ(state(ids::kCmdKeepOnline), keep ? MF_CHECKED : 0u) << bits;
        }
    });
}

// -1: stopped; 0: left as it was (kUntouched); otherwise the period.
struct TimerCase {
    // In a row the first four numbers go to the store, the next two straight into the window's
    // members, and the last four are the expectations for timers 10 to 13.
    const char* what;
    DWORD keepOnline, schedule, keepIcq, checkEmail;
    BOOL checkNowDial, scheduleDial;
    long t10, t11, t12, t13;
};

// Runs each case twice on one window, sets everything LoadSettings depends on afresh, and then
// compares the four timer periods.
void RunTimerCases(Scenario& s, const std::vector<TimerCase>& cases) {
    // A stopped timer is expected to report -1, so -1 needs no branch of its own. Only 0 is
    // translated, into the marked period.
    auto expect = [&s](UINT id, long want, const char* what) {
        long period = s.TimerPeriod(id);
        if (want == 0)
            EXPECT_EQ(period, static_cast<long>(kUntouched)) << what << ": timer " << id << " was touched";
        else
            EXPECT_EQ(period, want) << what << ": timer " << id;
    };
    CMainDlg& d = s.dlg();
    for (const TimerCase& c : cases) {
        for (bool running : {true, false}) {
            // Each case starts once with the timers running and once with them
            // stopped, so that "left alone" and "started" can be told apart.
            for (UINT id : {10u, 11u, 12u, 13u}) ::KillTimer(d.m_hWnd, id);
            if (running) MarkTimers(s, {10, 11, 12, 13});
            Write(kKeepOnline, c.keepOnline);
            Write(kSchedule, c.schedule);
            Write(kKeepIcqAlive, c.keepIcq);
            Write(kCheckEmail, c.checkEmail);
            // These two are not stored values, so they must be in place before the call. Online,
            // either of them makes LoadSettings leave timers 12 and 13 alone.
            d.m_checkNowDial = c.checkNowDial;
            d.m_scheduleDial = c.scheduleDial;
            d.LoadSettings();
            // A stopped timer that is left alone stays stopped, so an expected 0 becomes -1 in the
            // second pass. A period such as 60000 holds in both passes, which proves that
            // LoadSettings also starts the timer.
            auto want = [running](long w) { return w == 0 && !running ? -1 : w; };
            std::string what = std::string(c.what) + (running ? " (timers running)" : " (timers stopped)");
            expect(10, want(c.t10), what.c_str());
            expect(11, want(c.t11), what.c_str());
            expect(12, want(c.t12), what.c_str());
            expect(13, want(c.t13), what.c_str());
        }
    }
    // Clears the flags of the last case, so the window does not go on to its end as if a dial were
    // under way.
    d.m_checkNowDial = d.m_scheduleDial = 0;
}

// Offline, keep-online starts timer 11 at 300 and leaves timer 13 alone even when the schedule is
// on too. Otherwise the schedule decides whether 13 runs or stops. Timers 10 and 12 stay as they
// were.
TEST(LoadSettings, TimersWhileOffline) {
    Scenario s;
    s.Run([](Scenario& s) {
        RunTimerCases(s, {
                             {"keep connection", 1, 0, 0, 0, 0, 0, 0, 300, 0, 0},
                             {"keep connection beats the schedule", 1, 1, 1, 1, 0, 0, 0, 300, 0, 0},
                             {"schedule", 0, 1, 0, 0, 0, 0, 0, 0, 0, 60000},
                             {"schedule during a schedule dial", 0, 1, 0, 1, 0, 1, 0, 0, 0, 60000},
                             {"no switch", 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
                             {"ICQ and mail check only", 0, 0, 1, 1, 0, 0, 0, 0, 0, -1},
                         });
    });
}

// Online, timer 11 is left alone. The ICQ switch starts timer 10 but its absence does not stop it,
// while 12 and 13 are started or stopped by the mail check and the schedule, unless a dial flag is
// set.
TEST(LoadSettings, TimersWhileOnline) {
    Scenario s;
    ConnectNet(s);
    s.Run([](Scenario& s) {
        ASSERT_TRUE(s.dlg().IsConnected(0));
        RunTimerCases(s, {
                             {"every switch", 1, 1, 1, 1, 0, 0, 7000, 0, 60000, 60000},
                             {"no switch", 0, 0, 0, 0, 0, 0, 0, 0, -1, -1},
                             {"ICQ only", 0, 0, 1, 0, 0, 0, 7000, 0, -1, -1},
                             {"mail check only", 0, 0, 0, 1, 0, 0, 0, 0, 60000, -1},
                             {"schedule only", 0, 1, 0, 0, 0, 0, 0, 0, -1, 60000},
                             {"check-now dial", 0, 0, 1, 0, 1, 0, 7000, 0, 0, 0},
                             {"schedule dial", 0, 1, 0, 1, 0, 1, 0, 0, 0, 0},
                         });
    });
}

// The start-up default is written under one spelling and read under another;
// the hive keeps a value under the name it was first written with.
void ExpectTimeLimitOfSixtyStoredAs(const char* line) {
    Scenario s;
    s.Run([](Scenario& s) { EXPECT_EQ(s.dlg().m_limitedTime, 60); });
    // Read after the run is over. The search below minds upper and lower case, which the registry
    // reads do not: they must find 60, hexadecimal 3c, under both spellings.
    std::string text = HiveText();
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find("imitedTime\"=dword:00000000"), std::string::npos) << text;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    EXPECT_EQ(reg.ReadNumber(kLimitedTime), 60u);
    EXPECT_EQ(reg.ReadNumber(kLimitedTimeAtStartUp), 60u);
}

TEST(LoadSettings, MissingTimeLimitIsStoredAsSixtyUnderTheStartUpSpelling) {
    ExpectTimeLimitOfSixtyStoredAs("\"LImitedTime\"=dword:0000003c");
}

TEST(LoadSettings, ZeroTimeLimitIsStoredAsSixtyUnderTheNameItHad) {
    // Written before the Scenario starts the window, so the value already has this name when
    // start-up replaces its 0.
    CRegistry(kSettingsKey, HKEY_CURRENT_USER).WriteNumber(kLimitedTime, 0);
    ExpectTimeLimitOfSixtyStoredAs("\"LimitedTime\"=dword:0000003c");
}

}  // namespace
