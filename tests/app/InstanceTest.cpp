// One instance per settings file, with two processes: a second start on the
// same hive (also through a link or a "../" path) brings the first one's
// window forward, or (headless) says that one runs; other hives run side by
// side; a hive that is not a regular file is refused before any file is made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/ProgramRun.h"

namespace {

const ProgramRun::Environment kHeadless = {{"QT_QPA_PLATFORM", "offscreen"}};
const ProgramRun::Environment kDesktop = {
    {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}, {"QUORLINE_TRACE_SHOWN", "1"}};

TEST(Instance, HeadlessSecondStartOnTheSameHiveSaysWhoRunsAndEndsWithStatusOne) {
    ProgramRun first({"--headless"}, kHeadless);
    ASSERT_TRUE(ProgramRun::WaitFor(first.err, "[message box]")) << ProgramRun::ReadAll(first.err);
    ProgramRun second({"--headless"}, kHeadless);
    EXPECT_EQ(second.Wait(30), 1);
    EXPECT_EQ(ProgramRun::ReadAll(second.err), "quorline: QuorLine is already running on the settings " +
                                                   first.hive + " (process " + std::to_string(first.pid) +
                                                   ")\n");
    // Another hive is another instance.
    ProgramRun other({"--headless"}, kHeadless, "other");
    ASSERT_TRUE(ProgramRun::WaitFor(other.err, "[message box]")) << ProgramRun::ReadAll(other.err);
    EXPECT_FALSE(other.Wait(0));
    for (ProgramRun* run : {&first, &other}) {
        kill(run->pid, SIGTERM);
        EXPECT_EQ(run->Wait(10), 0);
    }
    // Once the first has ended, the hive is free again.
    ProgramRun again({"--headless"}, kHeadless);
    ASSERT_TRUE(ProgramRun::WaitFor(again.err, "[message box]")) << ProgramRun::ReadAll(again.err);
    kill(again.pid, SIGTERM);
    EXPECT_EQ(again.Wait(10), 0);
}

TEST(Instance, SecondStartOnTheDesktopBringsTheFirstForwardAndEndsWithStatusZero) {
    ProgramRun first({}, kDesktop);
    // Its start-up box is open: a real one, which waits for an answer.
    ASSERT_TRUE(ProgramRun::WaitFor(first.err, "shown QuorLine\n")) << ProgramRun::ReadAll(first.err);
    ProgramRun second({}, kDesktop);
    EXPECT_EQ(second.Wait(30), 0) << ProgramRun::ReadAll(second.err);
    EXPECT_TRUE(ProgramRun::WaitFor(first.err, "brought forward\n", 5)) << ProgramRun::ReadAll(first.err);
    EXPECT_FALSE(first.Wait(0));
    kill(first.pid, SIGTERM);
    EXPECT_EQ(first.Wait(10), 0);
}

namespace fs = std::filesystem;

// The names in folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Instance, ALinkOrAnotherPathToTheHiveIsTheSameHive) {
    const fs::path dir = std::getenv("QL_TEST_DIR");
    ProgramRun first({"--headless"}, kHeadless);
    ASSERT_TRUE(ProgramRun::WaitFor(first.err, "[message box]")) << ProgramRun::ReadAll(first.err);
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink(first.hive, dir / "elsewhere" / "link.reg");
    for (const char* name : {"elsewhere/link", "elsewhere/../process"}) {
        ProgramRun second({"--headless"}, kHeadless, name);
        EXPECT_EQ(second.Wait(30), 1) << name;
        EXPECT_EQ(ProgramRun::ReadAll(second.err), "quorline: QuorLine is already running on the settings " +
                                                       second.hive + " (process " +
                                                       std::to_string(first.pid) + ")\n")
            << name;
    }
    // Nothing of the hive's was made beside the link: no lock, key or phonebook.
    EXPECT_EQ(Names(dir / "elsewhere"), std::vector<std::string>{"link.reg"});
    kill(first.pid, SIGTERM);
    EXPECT_EQ(first.Wait(10), 0);
}

TEST(Instance, AHiveThatIsNotARegularFileIsRefusedBeforeAnyFileIsMade) {
    const fs::path dir = fs::path(std::getenv("QL_TEST_DIR")) / "odd";
    fs::create_directories(dir / "folder.reg");
    ASSERT_EQ(::mkfifo((dir / "fifo.reg").c_str(), 0600), 0);
    fs::create_symlink(dir / "fifo.reg", dir / "link.reg");
    for (const char* name : {"odd/folder", "odd/fifo", "odd/link"}) {
        ProgramRun run({"--headless"}, kHeadless, name);
        EXPECT_EQ(run.Wait(30), 1) << name;
        EXPECT_EQ(ProgramRun::ReadAll(run.err),
                  "quorline: the settings " + run.hive + " cannot be used: it is not a regular file\n")
            << name;
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"fifo.reg", "folder.reg", "link.reg"}));
}

}  // namespace
