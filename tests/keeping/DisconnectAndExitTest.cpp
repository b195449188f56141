// "&Disconnect and Exit": it hangs up whatever connection of the entry is up
// and ends the program, unless a dial of the check-now dialog or of the
// offline schedule is under way; "Disconnect." tells that a line went down.
#include <gtest/gtest.h>

#include "keeping/KeepingFixture.h"
#include "platform/ras/Service.h"
#include "res/ResourceIds.h"

namespace {

using namespace keeping_test;

enum class Line { down, ownDial, foundAtStart };
enum class Dial { none, checkNow, schedule };

struct DisconnectCase {
    const char* name;
    Line line;
    Dial dial;
    bool logsDisconnect;
    bool ends;
};

void PrintTo(const DisconnectCase& c, std::ostream* os) {
    *os << c.name;
}

const DisconnectCase kCases[] = {
    {"Offline", Line::down, Dial::none, false, true},
    {"OwnCall", Line::ownDial, Dial::none, true, true},
    // The handle is 0: only the look at the entry's connections finds it.
    {"FoundAtStartUp", Line::foundAtStart, Dial::none, true, true},
    {"CheckNowDial", Line::ownDial, Dial::checkNow, true, false},
    {"ScheduleDial", Line::ownDial, Dial::schedule, true, false},
    {"ScheduleDialFoundAtStartUp", Line::foundAtStart, Dial::schedule, true, false},
};

class DisconnectAndExit : public ::testing::TestWithParam<DisconnectCase> {};

TEST_P(DisconnectAndExit, HangsUpAndEndsUnlessAMailDialIsUnderWay) {
    const DisconnectCase& c = GetParam();
    Scenario s;
    Configure(s);
    if (c.line == Line::foundAtStart) {
        HRASCONN h = 0;
        ASSERT_EQ(ras::Service::Get().Connect("Net", "", &h), 0u);
    }
    s.Run([&](Scenario& s) {
        CMainDlg& d = s.dlg();
        if (c.line == Line::ownDial) {
            s.Click(ids::kStart);
            ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        }
        ASSERT_EQ(d.IsConnected(0), c.line != Line::down);
        d.m_checkNowDial = c.dial == Dial::checkNow;
        d.m_scheduleDial = c.dial == Dial::schedule;
        std::size_t before = s.LogLines().size();

        s.Command(ids::kCmdDisconnectExit);
        std::vector<std::string> lines = s.LogLines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
        EXPECT_EQ(lines,
                  c.logsDisconnect ? std::vector<std::string>{"Disconnect."} : std::vector<std::string>{});
        if (!c.ends) {
            EXPECT_EQ(d.m_dialing, 0);
            EXPECT_TRUE(s.TimerRunning(9));  // back to idle
            EXPECT_TRUE(s.Enabled(ids::kStart));
        }
        s.Advance(1500);  // the port is released
        EXPECT_EQ(ListedCalls(), 0u);
    });
    EXPECT_EQ(s.EndedItself(), c.ends);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisconnectAndExit, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
