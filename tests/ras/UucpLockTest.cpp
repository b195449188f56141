// The modem's UUCP locks: named as pppd names them, one modem one lock
// whatever name it is given by, and what counts as a stale lock.
#include "platform/ras/UucpLock.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace {

// Build the name before a fork: the process id in it keeps two runs off one lock, and a child
// would get another name from its own id.
std::string TestLock(const char* what) {
    return "/var/lock/LCK..ql-test-" + std::string(what) + "-" + std::to_string(getpid());
}

// A process id that has ended and been reaped.
pid_t EndedProcess() {
    // _exit skips the parent's exit handlers and buffered output in the child. Once waitpid has
    // reaped it, the id stands for no process.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(UucpLockTest, LocksAreNamedAsPppdNamesThem) {
    // Below /dev the prefix goes and further slashes become underscores: /dev/pts/3 gives pts_3. A
    // path elsewhere keeps just its last part.
    const std::pair<const char*, const char*> rows[] = {
        {"/dev/ttyS0", "/var/lock/LCK..ttyS0"},
        {"/dev/pts/3", "/var/lock/LCK..pts_3"},
        {"/dev/serial/by-id/usb-Modem_1-if00", "/var/lock/LCK..serial_by-id_usb-Modem_1-if00"},
        {"/home/me/modem", "/var/lock/LCK..modem"},
    };
    for (const auto& [device, lock] : rows) EXPECT_EQ(ras::UucpLock::PathFor(device), lock) << device;
}

TEST(UucpLockTest, AModemGivenByALinkIsLockedByItsRealNameAndTheLinksToo) {
    int master = -1, slave = -1;
    char name[256] = "";
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    char dir[] = "/tmp/ql-lock-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/modem";
    ASSERT_EQ(symlink(name, link.c_str()), 0);
    const std::string real = ras::UucpLock::PathFor(name);
    // A device's own name has one lock; a link has two, the device's first, so a program given
    // either name meets a lock it knows.
    EXPECT_EQ(ras::UucpLock::PathsFor(name), std::vector<std::string>{real});
    EXPECT_EQ(ras::UucpLock::PathsFor(link), (std::vector<std::string>{real, "/var/lock/LCK..modem"}));
    unlink(link.c_str());
    rmdir(dir);
    close(slave);
    close(master);
}

TEST(UucpLockTest, ALockOfAProcessThatHasEndedButIsNotReapedIsStale) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    // A zombie until reaped: it still answers kill(pid, 0).
    std::string state;
    // fork may return before the child has ended, so its state is polled, 500 times 2 ms or about
    // a second.
    for (int i = 0; i < 500 && state != "Z"; ++i) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The state letter follows "pid (name) ". The name may hold brackets and blanks itself, so
        // the last closing bracket is sought.
        const size_t paren = text.rfind(')');
        state = paren == std::string::npos ? "" : text.substr(paren + 2, 1);
        if (state != "Z") usleep(2000);
    }
    ASSERT_EQ(state, "Z");
    const std::string lock = TestLock("zombie");
    ASSERT_TRUE(ras::UucpLock::Write(lock, child));
    EXPECT_FALSE(ras::UucpLock::Running(child));
    EXPECT_EQ(ras::UucpLock::Take(lock), ras::UucpLock::Taken::yes);
    EXPECT_EQ(ras::UucpLock::Read(lock), getpid());
    ras::UucpLock::Remove(lock, getpid());
    // Reaping waits until here, as an earlier waitpid would leave no zombie to test.
    waitpid(child, nullptr, 0);

    // A live holder keeps it, and is named.
    ASSERT_TRUE(ras::UucpLock::Write(lock, getppid()));
    ras::UucpLock::Holder holder;
    EXPECT_EQ(ras::UucpLock::Take(lock, &holder), ras::UucpLock::Taken::held);
    EXPECT_EQ(holder.pid, getppid());
    unlink(lock.c_str());
}

// The lock folder is sticky: a stale lock of another user is left to root.
TEST(UucpLockTest, AStaleLockOfAnotherUserIsToldWithItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "leaving a lock of another user needs root";
    const std::string lock = TestLock("stale");
    ASSERT_TRUE(ras::UucpLock::Write(lock, EndedProcess()));
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: with the user id given up, the process may no longer change it.
        // Checks made in a child do not reach the parent's result, so the exit status tells: 3 for
        // a failed change of ids, 1 for a wrong answer.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
        ras::UucpLock::Holder holder;
        const auto taken = ras::UucpLock::Take(lock, &holder);
        _exit(taken == ras::UucpLock::Taken::stale && holder.owner == 0 ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    unlink(lock.c_str());
}

}  // namespace
