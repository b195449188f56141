// The process keeps decrypted secrets out of core dumps and survives the
// file-size limit; the programs it starts get both back as they were, and
// SIGPIPE, which the program ignores for its sockets, at its default.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/protect/ProcessGuard.h"
#include "platform/win/WinApi.h"

namespace {

// Runs body in a child process and gives its exit code (-1 when it died).
template <class Body>
int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool Ignored(int sig) {
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

TEST(ProcessGuard, CoreDumpsOffAndSigxfszIgnoredUntilAChildIsStarted) {
    EXPECT_EQ(InChild([] {
                  const rlimit some{1 << 20, RLIM_INFINITY};
                  if (setrlimit(RLIMIT_CORE, &some) != 0) return 10;
                  protect::GuardProcess();
                  rlimit now{};
                  getrlimit(RLIMIT_CORE, &now);
                  if (now.rlim_cur != 0 || now.rlim_max != RLIM_INFINITY) return 11;
                  if (!Ignored(SIGXFSZ)) return 12;
                  // What a started program finds after fork, before exec.
                  return InChild([] {
                      protect::UnguardChild();
                      rlimit child{};
                      getrlimit(RLIMIT_CORE, &child);
                      if (child.rlim_cur != rlim_t{1 << 20}) return 13;
                      return Ignored(SIGXFSZ) ? 14 : 0;
                  });
              }),
              0);
}

TEST(ProcessGuard, AProgramWeStartHasTheLimitAndTheSignalBack) {
    const std::string folder =
        std::filesystem::temp_directory_path() / ("quorline-guard-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string script = folder + "/report", out = folder + "/out";
    // What the started program finds: its ignored signals, its core limit.
    std::ofstream(script) << "#!/bin/sh\ngrep SigIgn /proc/$$/status > out.new\nawk '/core file/ { print $5 "
                             "}' /proc/$$/limits >> out.new\nmv out.new out\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EXPECT_EQ(InChild([&] {
                  const rlimit some{1 << 20, RLIM_INFINITY};
                  if (setrlimit(RLIMIT_CORE, &some) != 0) return 10;
                  protect::GuardProcess();
                  std::signal(SIGPIPE, SIG_IGN);  // as the program's sockets have it
                  return WinExecIn(script.c_str(), 0, folder.c_str()) > 31 ? 0 : 11;
              }),
              0);
    // The program runs on its own; a bounded wait in real time for its report.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(out);
    std::string sigIgn, label, core;
    in >> label >> sigIgn >> core;
    ASSERT_EQ(label, "SigIgn:");
    const auto ignored = std::strtoull(sigIgn.c_str(), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << sigIgn;
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << sigIgn;
    EXPECT_EQ(core, "1048576");
    std::filesystem::remove_all(folder);
}
