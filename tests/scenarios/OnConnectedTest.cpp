// What happens once the connection is up: the log, the launch list, hiding,
// ending the program; and a connection already up when a dial is asked for.
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ras/RasApi.h"
#include "platform/ras/Service.h"
#include "platform/reg/RegApi.h"
#include "res/ResourceIds.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace {

namespace fs = std::filesystem;

void Configure(Scenario& s) {
    s.SetPhonebook("[Net]\nnumber = 555-0100\ncalls = connect\nanswer-after = 1\n");
    s.SetString(settings::kConnection, "Net");
    s.SetNumber(settings::kDelay, 30);
    s.SetNumber(settings::kLimitedTime, 60);
    s.SetString(settings::kNormal, "111", settings::kNumbersKey);
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

// A script that writes the folder it runs in to ran-<name>.txt there.
std::string Script(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    fs::path path = folder / (name + ".sh");
    std::ofstream(path) << "#!/bin/sh\npwd > ran-" << name << ".txt\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

// The scripts run in real time: wait briefly for what they write.
std::string WaitForFile(const fs::path& path) {
    for (int i = 0; i < 100 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string text;
    std::getline(std::ifstream(path), text);
    return text;
}

bool NetIsUp() {
    RASCONN conns[4] = {};
    conns[0].dwSize = sizeof(RASCONN);
    DWORD bytes = sizeof conns, count = 0;
    if (RasEnumConnectionsA(conns, &bytes, &count) != 0) return false;
    for (DWORD i = 0; i < count; ++i)
        if (std::string(conns[i].szEntryName) == "Net") return true;
    return false;
}

TEST(OnConnected, ConnectingLaunchesHidesAndStartLaterDialsNothing) {
    Scenario s;
    Configure(s);
    fs::path root = fs::path(reg::HiveFolder()) / "programs";
    s.SetString("launch1", Script(root / "one", "a"));
    s.SetString("launch2", (root / "missing" / "b.sh").string());
    s.SetString("launch3", "nofolder.sh");
    s.SetString("launch4", Script(root / "two", "c"));
    s.Run([&](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        std::string log = s.Log();
        EXPECT_NE(log.find("Connected to Internet.\r\nLaunching a.sh ......\r\nLaunching b.sh ......\r\n"
                           "Launching nofolder.sh ......\r\nLaunching c.sh ......\r\n"),
                  std::string::npos);
        EXPECT_EQ(
            s.modals().boxTexts(),
            (std::vector<std::string>{"Launch error -QuorLine: Cannot access " + (root / "missing").string(),
                                      "Launch error -QuorLine: Cannot access "}));
        EXPECT_FALSE(s.Visible());
        EXPECT_TRUE(s.Enabled(ids::kStart));
        EXPECT_TRUE(s.TimerRunning(9));
        EXPECT_EQ(WaitForFile(root / "one" / "ran-a.txt"), (root / "one").string());
        EXPECT_EQ(WaitForFile(root / "two" / "ran-c.txt"), (root / "two").string());
        EXPECT_FALSE(fs::exists(root / "missing"));
        EXPECT_NE(fs::current_path(), root / "two");  // our own folder never moves

        // Start while connected: the on-connect actions again, no dial.
        s.Command(ids::kStart);
        s.Advance(1000);
        EXPECT_EQ(Count(s.Log(), "Dialing "), 1);
        EXPECT_EQ(Count(s.Log(), "Connected to Internet.\r\n"), 2);
        EXPECT_EQ(Count(s.Log(), "Launching a.sh"), 2);
    });
}

TEST(OnConnected, ExitWhenConnectedLeavesTheConnectionUpForTheNextStart) {
    {
        Scenario s;
        Configure(s);
        s.SetNumber(settings::kExitWhenConnected, 1);
        s.Run([](Scenario& s) {
            s.Click(ids::kStart);
            ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
            s.Advance(10);
            EXPECT_FALSE(s.Visible());
        });
        EXPECT_TRUE(s.EndedItself());
        EXPECT_TRUE(NetIsUp());
    }
    // The next start finds the connection up: launch list and hide, no dial.
    Scenario s;
    Configure(s);
    s.SetNumber(settings::kAutoStartDial, 1);
    fs::path folder = fs::path(reg::HiveFolder()) / "again";
    s.SetString("launch1", Script(folder, "a"));
    s.Run([&](Scenario& s) {
        EXPECT_FALSE(s.Visible());
        s.Advance(2000);
        EXPECT_EQ(s.Log().find("Dialing "), std::string::npos);
        EXPECT_EQ(Count(s.Log(), "Connected to Internet.\r\nLaunching a.sh ......\r\n"), 1);
        EXPECT_EQ(WaitForFile(folder / "ran-a.txt"), folder.string());
    });
}

// A connection already up at start-up: the on-connect actions, then the
// window hides as after any start, or the program ends when asked to.
TEST(OnConnected, UpAtStartUpHidesOrEndsWithEitherSwitch) {
    HRASCONN handle = 0;  // stays up through every start
    for (DWORD exitWhenConnected : {0u, 1u})
        for (DWORD autoStart : {0u, 1u}) {
            Scenario s;
            Configure(s);
            s.SetNumber(settings::kExitWhenConnected, exitWhenConnected);
            s.SetNumber(settings::kAutoStartDial, autoStart);
            if (!handle) {
                ASSERT_EQ(ras::Service::Get().Connect("Net", "555-0100", &handle), 0u);
            }
            s.Run([&](Scenario& s) {
                s.Advance(700);
                EXPECT_FALSE(s.Visible()) << exitWhenConnected << autoStart;
                EXPECT_FALSE(s.TimerRunning(14)) << exitWhenConnected << autoStart;
                EXPECT_EQ(Count(s.Log(), "Connected to Internet.\r\n"), 1);
                EXPECT_EQ(s.Log().find("Dialing "), std::string::npos);
            });
            EXPECT_EQ(s.EndedItself(), exitWhenConnected == 1) << autoStart;
            EXPECT_TRUE(NetIsUp());
        }
}

TEST(OnConnected, ReconnectPromptIsClosedAndTheDialGoesAhead) {
    Scenario s;
    Configure(s);
    s.SetPhonebook(
        "[Net]\nnumber = 555-0100\ncalls = connect\nanswer-after = 1\nonline-for = 2\nprompt = yes\n");
    s.Run([](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 5000));
        s.Advance(4000);  // the line drops and the service asks to reconnect
        ASSERT_TRUE(::FindWindowA(nullptr, "Reestablish Connection"));
        s.Command(ids::kStop);  // the window is in the tray
        s.Command(ids::kStart);
        s.Advance(3000);
        EXPECT_FALSE(::FindWindowA(nullptr, "Reestablish Connection"));
        EXPECT_EQ(Count(s.Log(), "Dialing 111"), 2);
        EXPECT_EQ(Count(s.Log(), "Connected to Internet.\r\n"), 2);
    });
}

// A value with a relative folder means that folder under our own working
// folder, for the check and for the program alike.
TEST(OnConnected, ARelativeLaunchValueStartsInItsFolder) {
    const fs::path base = fs::path(reg::HiveFolder()) / "work";
    fs::create_directories(base);
    fs::current_path(base);  // the test's own, as the program never moves it
    Script(base / "sub", "rel");
    Scenario s;
    Configure(s);
    s.SetString("launch1", "sub/rel.sh");
    s.Run([&](Scenario& s) {
        s.Click(ids::kStart);
        ASSERT_TRUE(s.AdvanceUntilLog("Launching rel.sh ......\r\n", 5000));
        EXPECT_TRUE(s.modals().boxTexts().empty());
        EXPECT_EQ(WaitForFile(base / "sub" / "ran-rel.txt"), (base / "sub").string());
    });
}

}  // namespace
