// The demonstration run as a process: it dials its own throwaway phonebook
// through busy, silent, unanswered and connected calls in real time, and
// leaves nothing behind, neither settings nor line state.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

std::string ProgramPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "../src/quorline").string();
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsEmptyFolder(const fs::path& path) {
    return fs::is_directory(path) && fs::is_empty(path);
}

TEST(Demo, DialsThroughItsOutcomesAndLeavesNothingBehind) {
    const fs::path dir = std::getenv("QL_TEST_DIR");
    const fs::path config = dir / "home/.config", tmp = dir / "tmp", runtime = dir / "runtime";
    const fs::path userLine = dir / "user-line";  // the user's own line state
    for (const auto& d : {config, tmp, runtime}) fs::create_directories(d);
    chmod(runtime.c_str(), 0700);
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ProgramRun::RedirectOutput(out, err);
        unsetenv("QUORLINE_HIVE");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("HOME", (dir / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("QUORLINE_RAS_DIR", userLine.c_str(), 1);
        execl(ProgramPath().c_str(), "quorline", "--demo", nullptr);
        _exit(127);
    }
    // Busy, a 10-second time limit, no answer and the connection, each call
    // answering after 2 seconds with 2 seconds between: about 25 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadAll(out).find("Connected to Internet.") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // While it runs, its folder is its own, with its line state inside.
    ASSERT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1) << ReadAll(err);
    const fs::path folder = fs::directory_iterator(tmp)->path();
    EXPECT_TRUE(fs::exists(folder / "line-state"));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(err);

    const std::string log = ReadAll(out);
    size_t at = 0;
    for (const char* line : {"Dialing ", "The line is busy.", "Dialing ", "Time out.", "Dialing ",
                             "There is no answer.", "Dialing ", "Connected to Internet."}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing \"" << line << "\" in order:\n" << log << ReadAll(err);
        ++at;
    }
    // The plan: prefix 9, normal numbers from the second on, the super number
    // back after two of them.
    EXPECT_NE(log.find("Dialing 9555-0102"), std::string::npos) << log;
    EXPECT_NE(log.find("Dialing 9555-0190"), std::string::npos) << log;

    EXPECT_TRUE(IsEmptyFolder(config)) << "the user's settings folder was touched";
    EXPECT_FALSE(fs::exists(userLine)) << "the user's line state was touched";
    EXPECT_TRUE(IsEmptyFolder(runtime)) << "line state left in the runtime folder";
    EXPECT_TRUE(IsEmptyFolder(tmp)) << "the demo's folder was left behind";
}

TEST(Demo, ADisplayThatCannotBeOpenedLeavesNoFolderBehind) {
    const fs::path dir = std::getenv("QL_TEST_DIR");
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    const std::string cmd =
        "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:31999 TMPDIR=" + tmp.string() + " timeout 30 " +
        ProgramPath() + " --demo 2>/dev/null";
    for (int run = 0; run < 2; ++run) {
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_TRUE(IsEmptyFolder(tmp)) << "the demo's folder was left behind";
    }
}

TEST(Demo, RefusesAHiveOfItsOwnOrAnotherLine) {
    for (const char* args : {"--demo --hive /nonexistent/x.reg", "--line pppd --demo"}) {
        const std::string cmd = ProgramPath() + " " + args + " 2>/dev/null";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    }
}

}  // namespace
