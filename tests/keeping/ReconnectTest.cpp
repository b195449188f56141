// A dead connection of the entry found at start-up: the program, dialling at
// once (keep-connection or AutoStartDial), waits for the dead call's port
// inside the call itself and connects, and the call counts as under way. And
// a connection just hung up is not taken for one that is up.
#include <gtest/gtest.h>

#include "keeping/KeepingFixture.h"
#include "platform/ras/Service.h"
#include "res/ResourceIds.h"

namespace {

using namespace keeping_test;

class DeadAtStartUp : public ::testing::TestWithParam<const char*> {};

TEST_P(DeadAtStartUp, TheFirstCallConnectsAndASecondDialIsIgnored) {
    Scenario s;
    Configure(s);
    s.SetNumber(GetParam(), 1);
    // A connection of another program (or of an earlier run) whose line dropped.
    HRASCONN dead = 0;
    ASSERT_EQ(ras::Service::Get().Connect("Net", "", &dead), 0u);
    ASSERT_EQ(ras::Service::Get().Drop(dead), 0u);
    s.Run([](Scenario& s) {
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111 ...... \r\n", 1000));
        EXPECT_TRUE(s.dlg().m_dialing);
        s.Command(ids::kDialCommand);  // a Dial command during the call changes nothing
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000)) << s.Log();
        EXPECT_EQ(s.LogLines().front(), "Dialing 111 ...... ");
        EXPECT_EQ(Count(s.Log(), "Dialing "), 1);
        EXPECT_EQ(s.Log().find("port is in use"), std::string::npos);
    });
}

INSTANTIATE_TEST_SUITE_P(Dialling, DeadAtStartUp,
                         ::testing::Values(settings::kKeepOnline, settings::kAutoStartDial),
                         [](const auto& info) { return std::string(info.param); });

// A connection found up at start-up (the program has no handle of it) that
// drops later is redialled by the watch like one of its own.
TEST(FoundAtStartUp, ADropIsRedialledWithKeepConnection) {
    Scenario s;
    Configure(s);
    s.SetNumber(settings::kKeepOnline, 1);
    HRASCONN found = 0;
    ASSERT_EQ(ras::Service::Get().Connect("Net", "", &found), 0u);
    s.Run([found](Scenario& s) {
        s.Advance(15000);
        EXPECT_EQ(Count(s.Log(), "Dialing "), 0) << s.Log();  // up: nothing to dial
        EXPECT_EQ(s.dlg().m_hRasConn, 0u);
        ASSERT_EQ(ras::Service::Get().Drop(found), 0u);
        ASSERT_TRUE(s.AdvanceUntilLog("Dialing 111 ...... \r\n", 12000)) << s.Log();
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000)) << s.Log();
        EXPECT_EQ(s.Log().find("port is in use"), std::string::npos);
    });
}

// A connection of ours just hung up is going away, not up: Start within the
// second its port takes to be released dials again instead of running the
// on-connect actions on it.
TEST(HungUp, StartRightAfterAHangUpDialsAgain) {
    Scenario s;
    Configure(s);
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        s.Command(ids::kStop);
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Stop!\r\nDialing 111 ...... \r\nConnected to Internet.\r\n", 5000));
        EXPECT_EQ(Count(s.Log(), "Connected to Internet.\r\n"), 2);
    });
}

}  // namespace
