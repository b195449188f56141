// The program as a process on a desktop: a signal ends it even while a box
// is open, headless is always offscreen with a quiet standard error, and a
// display that cannot be opened is said so in its words.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of the program on a private hive with an empty phonebook, so a
// box ("No available DUN entry found...") opens at start-up.
struct ProgramRun {
    explicit ProgramRun(std::vector<std::string> args,
                        std::map<std::string, std::optional<std::string>> env) {
        const std::string dir = std::getenv("QL_TEST_DIR");
        hive = dir + "/process.reg";
        out = dir + "/out.txt";
        err = dir + "/err.txt";
        std::ofstream(hive) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"
                               "\"version\"=\"3.01\"\n";
        std::ofstream(dir + "/simulated-line.conf") << "# no entries\n";
        std::filesystem::remove(err);  // what an earlier run wrote is no sign of this one
        args.insert(args.begin(), {"quorline", "--hive", hive});
        const std::string program =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../src/quorline").string();
        pid = fork();
        if (pid == 0) {
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            for (const auto& [name, value] : env)
                value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~ProgramRun() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    bool WaitFor(const std::string& path, const std::string& text, int seconds = 30) {
        auto until = Clock::now() + std::chrono::seconds(seconds);
        while (ReadAll(path).find(text) == std::string::npos) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // The exit status, or nothing when it still runs after the limit.
    std::optional<int> Wait(int seconds) {
        auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    std::string hive, out, err;
    pid_t pid = -1;
    bool ended = false;
};

TEST(ProcessEnd, SignalsEndItWhileABoxIsOpen) {
    for (int signal : {SIGTERM, SIGINT}) {
        // A desktop session on the offscreen platform: the box is a real one.
        ProgramRun run({},
                       {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}, {"QUORLINE_TRACE_SHOWN", "1"}});
        ASSERT_TRUE(run.WaitFor(run.err, "shown QuorLine\n")) << ReadAll(run.err);
        kill(run.pid, signal);
        EXPECT_EQ(run.Wait(10), 0) << signal;
    }
}

TEST(ProcessEnd, HeadlessIsOffscreenWhateverThePlatformAndStandardErrorHoldsOnlyBoxes) {
    ProgramRun run({"--headless"},
                   {{"DISPLAY", ":31999"}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", std::nullopt}});
    ASSERT_TRUE(run.WaitFor(run.hive, "\"connection\"")) << ReadAll(run.err);
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_EQ(ReadAll(run.err),
              "[message box] QuorLine: No available DUN entry found, Check Dial-Up Networking settings.\n");
}

TEST(ProcessEnd, ADisplayThatCannotBeOpenedIsNamedAndEndsWithStatusOne) {
    ProgramRun run(
        {}, {{"DISPLAY", ":31999"}, {"QT_QPA_PLATFORM", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(run.Wait(30), 1) << ReadAll(run.err);
    std::string err = ReadAll(run.err);
    EXPECT_NE(err.find("quorline: cannot open the display ':31999' (DISPLAY); --headless runs without one"),
              std::string::npos)
        << err;
}

}  // namespace
