// The process keeps decrypted secrets out of core dumps and survives the
// file-size limit; the programs it starts get both back as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/protect/ProcessGuard.h"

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
