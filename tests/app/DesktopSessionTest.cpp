// The program on a real desktop session of a test's own (an X server, a
// Wayland compositor) without a session bus or a runtime folder: standard
// error holds the program's own messages only, and nothing it starts for
// the toolkit's sake (a bus launched on demand) outlives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "support/ProgramRun.h"

namespace {
namespace fs = std::filesystem;

// Standard error without the lines the trace of shown windows adds.
std::string Untraced(const std::string& err) {
    std::string rest;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("shown ", 0) != 0) rest += line + "\n";
    return rest;
}

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A server process of the test's; killed when it goes.
class Server {
  public:
    ~Server() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Starts argv with the environment changes; false when it cannot run.
    bool Start(std::vector<std::string> argv, const std::map<std::string, std::string>& env) {
        m_pid = fork();
        if (m_pid == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return m_pid > 0;
    }

  private:
    pid_t m_pid = -1;
};

// The processes whose command line starts with name and whose environment
// names the display.
std::set<pid_t> ProcessesOn(const std::string& name, const std::string& display) {
    std::set<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string cmdline = ProgramRun::ReadAll(entry.path() / "cmdline");
        if (cmdline.rfind(name, 0) != 0) continue;
        const std::string env = ProgramRun::ReadAll(entry.path() / "environ");
        if (env.find(std::string("DISPLAY=") + display + '\0') != std::string::npos)
            found.insert(std::stoi(pid));
    }
    return found;
}

TEST(DesktopSession, WithoutABusNoneIsLaunchedAndTheToolkitKeepsQuiet) {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The server names its display on the descriptor given.
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(fds[1]);
    // The number and its newline come in two writes: closing the pipe between
    // them ends the server on the second.
    std::string number;
    for (char c; number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n';) number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        GTEST_SKIP() << "the X server cannot start here";
    }
    const std::string display = ":" + number;
    // A launcher left by another program for an earlier server of that number is not ours.
    const std::set<pid_t> before = ProcessesOn("dbus-launch", display);
    ProgramRun run({},
                   {{"DISPLAY", display},
                    {"QT_QPA_PLATFORM", std::nullopt},
                    {"WAYLAND_DISPLAY", std::nullopt},
                    {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                    {"XDG_RUNTIME_DIR", std::nullopt},
                    {"QUORLINE_TRACE_SHOWN", "1"}},
                   "desktop");
    ASSERT_TRUE(run.WaitFor(run.err, "shown QuorLine\n")) << ProgramRun::ReadAll(run.err);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the tray's look for a host is over
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_EQ(Untraced(ProgramRun::ReadAll(run.err)), "");
    std::set<pid_t> launched;
    for (pid_t p : ProcessesOn("dbus-launch", display))
        if (!before.count(p)) launched.insert(p);
    for (pid_t p : launched) kill(p, SIGTERM);
    EXPECT_TRUE(launched.empty()) << "a session bus was launched for the display " << display;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

TEST(DesktopSession, UnderWaylandStandardErrorHoldsTheProgramsOwnMessagesOnly) {
    if (!Installed("weston")) GTEST_SKIP() << "weston is not installed";
    const fs::path runtime = fs::path(std::getenv("QL_TEST_DIR")) / "wayland-runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::string socket = "ql-test-wayland";
    Server weston;
    ASSERT_TRUE(
        weston.Start({"weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"},
                     {{"XDG_RUNTIME_DIR", runtime.string()}}));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(runtime / socket) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(runtime / socket)) GTEST_SKIP() << "the compositor cannot start here";
    // The toolkit's Wayland libraries keep memory to the end, on stacks the
    // quick unwinding of the leak checker (where it runs) cannot follow to
    // them; the full one lets its suppressions find them.
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    ProgramRun run(
        {},
        {{"LSAN_OPTIONS", std::string(leakOptions ? leakOptions : "") + ":fast_unwind_on_malloc=0"},
         {"WAYLAND_DISPLAY", socket},
         {"QT_QPA_PLATFORM", "wayland"},
         {"DISPLAY", std::nullopt},
         {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
         {"XDG_RUNTIME_DIR", runtime.string()},
         {"QUORLINE_TRACE_SHOWN", "1"}},
        "wayland");
    if (!run.WaitFor(run.err, "shown QuorLine\n", 20)) {
        const std::string err = ProgramRun::ReadAll(run.err);
        if (err.find("wayland") != std::string::npos && err.find("plugin") != std::string::npos)
            GTEST_SKIP() << "the toolkit has no Wayland platform here: " << err;
        FAIL() << err;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_EQ(Untraced(ProgramRun::ReadAll(run.err)), "");
}

}  // namespace
