// The program as a headless process on the simulated line: the offline
// schedule dials, checks a Dovecot mailbox with two messages and prints the
// notice on standard output; a program left during the check of a server
// that never answers ends at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "MailScenario.h"
#include "ScriptedServer.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace mail_test;

std::string ProgramPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "../src/quorline").string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A run of the program in a folder of its own, with the schedule due a
// minute after start and the server entry given.
struct Program {
    std::string dir;
    pid_t pid = -1;

    Program(const std::string& name, const std::string& serverEntry) {
        dir = std::string(std::getenv("QL_TEST_DIR")) + "/" + name;
        fs::create_directories(dir);
        std::ofstream(dir + "/hkcu.reg")
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"
               "\"version\"=\"3.01\"\n\"connection\"=\"Net\"\n"
               "\"schedule\"=dword:00000001\n\"interval\"=dword:00000001\n"
               "\"LimitedTime\"=dword:0000003c\n\"server1\"=\""
            << serverEntry
            << "\"\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\n"
               "\"normal\"=\"111\"\n";
        std::ofstream(dir + "/simulated-line.conf")
            << "[Net]\nnumber = 555-0100\ncalls = connect\nanswer-after = 1\n";
        pid = fork();
        if (pid == 0) {
            setenv("QUORLINE_RAS_DIR", (dir + "/ras").c_str(), 1);
            ProgramRun::RedirectOutput(dir + "/out.txt", dir + "/err.txt");
            execl(ProgramPath().c_str(), "quorline", "--headless", "--hive", (dir + "/hkcu.reg").c_str(),
                  nullptr);
            _exit(127);
        }
    }
    ~Program() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string Out() const { return ReadAll(dir + "/out.txt"); }
    bool WaitForOut(const std::string& text, Clock::time_point deadline) const {
        while (Out().find(text) == std::string::npos && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Out().find(text) != std::string::npos;
    }
    // SIGTERM; the exit status, or -1 when it did not end in time.
    int Stop(std::chrono::seconds limit) {
        kill(pid, SIGTERM);
        auto until = Clock::now() + limit;
        int status = 0;
        while (Clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
};

TEST(HeadlessMailProcess, TheScheduleDialsChecksAndPrintsTheNoticeAndASlowCheckDoesNotHoldTheExit) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {kAnn1, kAnn2});
    Start(server);
    ScriptedServer silent;
    silent.Greet("", ScriptedServer::Then::Silence);

    // Both runs wait the schedule's minute at the same time.
    Program mail("mail", server.address() + " ann secret");
    Program slow("slow", silent.address() + " ann secret");
    const auto deadline = Clock::now() + std::chrono::seconds(100);

    ASSERT_TRUE(mail.WaitForOut("Emails detected", deadline)) << mail.Out();
    const std::string notice = "New Emails detected on Server\nOn Server: " + server.address() +
                               " ann\n"
                               "Ann <ann@example.org> First size " +
                               std::to_string(kAnn1.size()) +
                               "\n"
                               "Bob <bob@example.net> Second size " +
                               std::to_string(kAnn2.size()) +
                               "\n\n"
                               "QuorLine will disconnect in 30 seconds, click OK to hold connection.\n";
    ASSERT_TRUE(mail.WaitForOut(notice, Clock::now() + std::chrono::seconds(5))) << mail.Out();
    const std::string out = mail.Out();
    EXPECT_LT(out.find("Connected to Internet.\n"), out.find(" Check Email\n")) << out;
    EXPECT_LT(out.find(" Check Email\n"), out.find(notice)) << out;
    EXPECT_EQ(mail.Stop(std::chrono::seconds(10)), 0);

    ASSERT_TRUE(slow.WaitForOut(" Check Email\n", deadline)) << slow.Out();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the worker waits for the greeting
    auto asked = Clock::now();
    EXPECT_EQ(slow.Stop(std::chrono::seconds(10)), 0);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 3.0);
    EXPECT_EQ(slow.Out().find("Emails detected"), std::string::npos);
}

}  // namespace
