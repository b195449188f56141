// The program as a process: headless, message boxes go to standard error
// with their default answer, and SIGTERM ends it the way Exit does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/ProgramRun.h"

namespace {

// Found from the test binary's own location, so the working directory does not matter; the build
// must keep src beside the test's folder.
std::string ProgramPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../src/quorline").string();
}

// A file that cannot be opened reads as empty, which lets the polling below start before the text
// is there.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HeadlessProcess, BoxToStandardErrorAndSigtermEndsWithStatusZero) {
    std::string dir = std::getenv("QL_TEST_DIR");
    std::string hive = dir + "/process.reg";
    std::ofstream(hive) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"
                           "\"version\"=\"3.01\"\n\"server1\"=\"127.0.0.1 ann secret\"\n";  // something to do
    std::ofstream(dir + "/simulated-line.conf") << "# no entries\n";  // an empty phonebook
    std::string out = dir + "/out.txt", err = dir + "/err.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ProgramRun::RedirectOutput(out, err);
        execl(ProgramPath().c_str(), "quorline", "--headless", "--hive", hive.c_str(), nullptr);
        _exit(127);
    }
    // Start-up is done once the empty connection has been stored (after the box).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadAll(hive).find("\"connection\"") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadAll(err).find("No available DUN entry found, Check Dial-Up Networking settings."),
              std::string::npos)
        << ReadAll(err);
    EXPECT_NE(ReadAll(hive).find("\"connection\"=\"\""), std::string::npos) << ReadAll(hive);
}

TEST(HeadlessProcess, UnknownOptionIsStatusTwo) {
    std::string cmd = ProgramPath() + " --no-such-option 2>/dev/null";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status too, so it is decoded the same way.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
