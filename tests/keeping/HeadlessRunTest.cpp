// The program as a process on the simulated line: a drop made from outside
// with the line tool is redialled, and a program of the launch list gets
// standard input, output and error and no other descriptor of ours, and the
// environment the program was started with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path() / "../src";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Real time: what another process does reaches us when it does.
bool WaitFor(const std::function<bool()>& done, int seconds) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The program, headless on a hive of its own (the phonebook beside it),
// with standard output in out.txt and one extra descriptor left open.
class Program {
  public:
    explicit Program(const std::string& settings, const std::string& phonebook,
                     const ProgramRun::Environment& env = {})
        : m_dir(std::getenv("QL_TEST_DIR")), m_hive(m_dir / "run.reg"), m_out(m_dir / "out.txt") {
        std::ofstream(m_hive) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"
                                 "\"version\"=\"3.01\"\n\"connection\"=\"Net\"\n\"delay\"=dword:00000001\n"
                              << settings
                              << "\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\n"
                                 "\"normal\"=\"111\"\n";
        std::ofstream(m_dir / "simulated-line.conf") << "[Net]\nnumber = 555-0100\nanswer-after = 1\n"
                                                     << phonebook;
        m_pid = fork();
        if (m_pid == 0) {
            ProgramRun::RedirectOutput(m_out, m_dir / "err.txt");
            // As if our own parent had left a descriptor open for us.
            int extra = open("/dev/null", O_RDONLY);
            dup2(extra, 7);
            for (const auto& [name, value] : env)
                value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
            execl((kBin / "quorline").c_str(), "quorline", "--headless", "--hive", m_hive.c_str(), nullptr);
            _exit(127);
        }
    }
    ~Program() {
        if (m_pid > 0) End();
    }
    // Ends the program with SIGTERM; its exit status.
    int End() {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Out() const { return ReadAll(m_out); }
    bool WaitForOut(const std::string& text, int seconds) const {
        return WaitFor([&] { return Out().find(text) != std::string::npos; }, seconds);
    }
    const fs::path& dir() const { return m_dir; }
    const fs::path& hive() const { return m_hive; }

  private:
    fs::path m_dir, m_hive, m_out;
    pid_t m_pid = -1;
};

TEST(HeadlessRun, ADropMadeByTheLineToolIsRedialled) {
    Program program("\"KeepOnline\"=dword:00000001\n", "calls = connect\nprompt = yes\n");
    ASSERT_TRUE(program.WaitForOut("Connected to Internet.\n", 20)) << program.Out();
    const std::size_t before = program.Out().size();
    const std::string tool =
        (kBin / "quorline-line").string() + " --hive " + program.hive().string() + " drop Net";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    // The watch looks every 10 seconds; the new call waits for the old port.
    ASSERT_TRUE(program.WaitForOut("Reconnecting to server...\nDialing ", 20)) << program.Out();
    const std::string next = "Reconnecting to server...\nDialing 111 ...... \n";
    EXPECT_EQ(program.Out().substr(before, next.size()), next);
    EXPECT_EQ(program.End(), 0);
}

TEST(HeadlessRun, ALaunchedProgramHasOnlyStandardInputOutputAndError) {
    // The program writes where it runs and becomes a sleep whose descriptors
    // are looked at from outside.
    const fs::path folder = fs::path(std::getenv("QL_TEST_DIR")) / "launched";
    fs::create_directories(folder);
    const fs::path script = folder / "fds.sh";
    std::ofstream(script) << "#!/bin/sh\necho $$ > pid.txt\nexec sleep 30\n";
    fs::permissions(script, fs::perms::owner_all);
    Program program("\"AutoStartDial\"=dword:00000001\n\"launch1\"=\"" + script.string() + "\"\n",
                    "calls = connect\n");
    const fs::path pidFile = folder / "pid.txt";
    ASSERT_TRUE(WaitFor([&] { return ReadAll(pidFile).find('\n') != std::string::npos; }, 20))
        << program.Out();
    const std::string pid = ReadAll(pidFile).substr(0, ReadAll(pidFile).find('\n'));
    const fs::path proc = fs::path("/proc") / pid;
    ASSERT_TRUE(WaitFor([&] { return ReadAll(proc / "comm") == "sleep\n"; }, 10));
    // The kernel renames the process before it closes the shell's own
    // close-on-exec descriptors, so a look right then can still see them;
    // an inherited descriptor stays for good.
    std::set<std::string> fds;
    WaitFor(
        [&] {
            fds.clear();
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(proc / "fd", error))
                fds.insert(entry.path().filename());
            return fds == std::set<std::string>{"0", "1", "2"};
        },
        5);
    kill(std::stoi(pid), SIGKILL);
    EXPECT_EQ(fds, (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(program.End(), 0);
}

TEST(HeadlessRun, ALaunchedProgramSeesTheEnvironmentTheProgramWasStartedWith) {
    const fs::path folder = fs::path(std::getenv("QL_TEST_DIR")) / "environment";
    fs::create_directories(folder);
    const fs::path script = folder / "env.sh";
    std::ofstream(script) << "#!/bin/sh\nenv > env.tmp && mv env.tmp env.txt\n";
    fs::permissions(script, fs::perms::owner_all);
    // Headless runs the toolkit offscreen, and without a session bus the
    // program points the bus address at nothing for itself: both stay between
    // the program and the toolkit, and the programs it starts get what it had.
    Program program("\"AutoStartDial\"=dword:00000001\n\"launch1\"=\"" + script.string() + "\"\n",
                    "calls = connect\n",
                    {{"QT_QPA_PLATFORM", std::nullopt},
                     {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                     {"XDG_RUNTIME_DIR", std::nullopt},
                     {"QUORLINE_TEST_MARK", "kept"}});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(folder / "env.txt"); }, 20)) << program.Out();
    const std::string env = "\n" + ReadAll(folder / "env.txt");
    EXPECT_NE(env.find("\nQUORLINE_TEST_MARK=kept\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("\nQT_QPA_PLATFORM="), std::string::npos) << env;
    EXPECT_EQ(env.find("\nDBUS_SESSION_BUS_ADDRESS="), std::string::npos) << env;
    EXPECT_EQ(program.End(), 0);
}

}  // namespace
