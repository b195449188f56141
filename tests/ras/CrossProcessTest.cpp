// Connections belong to the service, not to a process: the line tool runs
// as a second process on the same phonebook and state folder.
#include "ras/RasFixture.h"

namespace {

const char kPhonebook[] =
    "[Fast]\nnumber = 100\nanswer-after = 0\n"
    "[Long]\nanswer-after = 60\n"
    "[Script]\ncalls = busy, connect\nanswer-after = 0\n"
    "[Prompting]\nanswer-after = 0\nprompt = yes\n";

class CrossProcessTest : public RasTest {
  protected:
    void SetUp() override {
        RasTest::SetUp();
        WritePhonebook(kPhonebook);
    }
};

TEST_F(CrossProcessTest, AConnectionOfAnotherProcessIsListedAndCanBeHungUp) {
    const auto made = Tool({"connect", "Fast"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const HRASCONN h = ParseHandle(made.out);
    const auto list = Connections();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].hrasconn, h);
    EXPECT_STREQ(list[0].szEntryName, "Fast");
    EXPECT_EQ(State(h), RASCS_Connected);

    EXPECT_EQ(RasHangUpA(h), 0u);
    EXPECT_NE(Tool({"list"}).out.find("hung up"), std::string::npos);
    m_clock->Advance(1000);
    EXPECT_EQ(State(h), -1);
    EXPECT_EQ(Tool({"list"}).out, "");
}

TEST_F(CrossProcessTest, AConnectionOutlivesTheProcessThatDialledIt) {
    const auto dialled = Tool({"dial", "Fast"});
    ASSERT_EQ(dialled.exitCode, 0) << dialled.err;
    EXPECT_NE(dialled.out.find("Connected"), std::string::npos);
    const HRASCONN h = ParseHandle(dialled.out);
    EXPECT_EQ(State(h), RASCS_Connected);
    ASSERT_EQ(Connections().size(), 1u);
    EXPECT_EQ(Connections()[0].hrasconn, h);
}

TEST_F(CrossProcessTest, ACallInProgressEndsWithTheProcessThatMadeIt) {
    // Killed outright: nothing of the tool's own runs at its end.
    QProcess tool;
    tool.start(ToolPath(), {"dial", "Long"});
    ASSERT_TRUE(tool.waitForReadyRead(20000)) << tool.readAllStandardError().toStdString();
    const HRASCONN h = ParseHandle(tool.readAllStandardOutput().toStdString());
    const long state = State(h);  // the tool's call runs on in real time
    EXPECT_TRUE(state >= RASCS_OpenPort && state <= RASCS_ConnectDevice) << state;
    HRASCONN mine = 0;
    EXPECT_EQ(Dial("Long", &mine), ERROR_PORT_NOT_AVAILABLE);
    tool.kill();
    ASSERT_TRUE(tool.waitForFinished(20000));

    EXPECT_EQ(State(h), -1);
    EXPECT_TRUE(Connections().empty());
    EXPECT_EQ(Dial("Long", &mine), 0u);
}

TEST_F(CrossProcessTest, TheScriptOfOutcomesGoesOnAcrossProcesses) {
    const auto first = Tool({"dial", "Script"});
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_NE(first.err.find("The line is busy."), std::string::npos) << first.err;
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Script", &h), 0u);
    m_clock->Settle();
    EXPECT_EQ(State(h), RASCS_Connected);
}

TEST_F(CrossProcessTest, ADropByTheToolReachesTheDiallingProcessWithinASecond) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Prompting", &h), 0u);
    m_clock->Settle();
    ASSERT_EQ(State(h), RASCS_Connected);
    const size_t notified = NotesOf(h).size();

    const auto dropped = Tool({"drop", QString::number(h)});
    ASSERT_EQ(dropped.exitCode, 0) << dropped.err;
    EXPECT_EQ(State(h), RASCS_Disconnected);
    // Told by the state folder as it changes, in real time: the clock stands
    // still meanwhile, so no look made on the clock can have found it.
    const clk::Ms before = m_clock->Now();
    EXPECT_TRUE(SettleUntil([] { return FindWindowA(nullptr, "Reestablish Connection") != nullptr; }));
    EXPECT_EQ(m_clock->Now(), before);
    EXPECT_EQ(NotesOf(h).size(), notified);
    EXPECT_EQ(Tool({"drop", "Prompting"}).exitCode, 1);  // only a connection that is up drops
}

}  // namespace
