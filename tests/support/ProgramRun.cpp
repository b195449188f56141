/*
 * Starts the built program as a child process with its own hive and output files, and lets a test
 * watch it from outside. The constructor prepares missing files and forks; WaitFor polls a file
 * for text, Wait polls for the exit, and the destructor kills a child that has not been waited
 * for.
 */
#include "support/ProgramRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
// Keeps the output files of several runs apart; the hive goes by its name, so runs can share one.
int g_runs = 0;
}  // namespace

ProgramRun::ProgramRun(std::vector<std::string> args, const Environment& env, const std::string& hiveName) {
    namespace fs = std::filesystem;
    const std::string dir = std::getenv("QL_TEST_DIR");
    const std::string run = std::to_string(++g_runs);
    hive = dir + "/" + hiveName + ".reg";
    out = dir + "/run-" + run + ".out";
    err = dir + "/run-" + run + ".err";
    // An existing hive is left alone, so a test can prepare its content beforehand.
    if (!fs::exists(hive))
        std::ofstream(hive) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"
                               "\"version\"=\"3.01\"\n"
                               "\"server1\"=\"127.0.0.1 ann secret\"\n";  // something to do
    if (!fs::exists(dir + "/simulated-line.conf"))
        std::ofstream(dir + "/simulated-line.conf") << "# no entries\n";
    args.insert(args.begin(), {"quorline", "--hive", hive});
    const std::string program =
        (fs::read_symlink("/proc/self/exe").parent_path() / "../src/quorline").string();
    pid = fork();
    if (pid == 0) {
        RedirectOutput(out, err);
        for (const auto& [name, value] : env)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit keeps the copied test process from running its exit
        // handlers.
        _exit(127);
    }
}

ProgramRun::~ProgramRun() {
    // A child that Wait has collected must not be signalled, as its pid may belong to another
    // process by now.
    if (pid > 0 && !m_ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::string ProgramRun::ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ProgramRun::RedirectOutput(const std::string& outPath, const std::string& errPath) {
    if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr))
        _exit(127);
}

// A file that does not exist yet reads as empty, so waiting may begin before the program creates
// it.
bool ProgramRun::WaitFor(const std::string& path, const std::string& text, int seconds) {
    auto until = Clock::now() + std::chrono::seconds(seconds);
    while (ReadAll(path).find(text) == std::string::npos) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::optional<int> ProgramRun::Wait(int seconds) {
    auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            m_ended = true;
            // A signal gives 128 plus its number: SIGKILL, 9, becomes 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}
