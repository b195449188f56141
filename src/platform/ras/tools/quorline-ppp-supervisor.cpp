// quorline-ppp-supervisor: the parent of pppd for one call of the modem
// line, started by the Remote Access service in a session of its own so the
// link outlives the program. It is started before the dial, so that its own
// start-up is over when the modem connects, and waits for the dialled line:
// the dialling process sends it, with the device's locks, once the modem has
// connected (StartPppd in PppdLaunch.h); when that process ends first, or a
// signal comes first, it ends having started nothing. It then starts pppd on
// the line (its standard input), reads pppd's log, reaps it, and writes what
// happens into the call's record: the local IP address when the link is up,
// the cause pppd's messages name, and pppd's exit status. SIGTERM hangs up:
// pppd gets SIGTERM, then SIGKILL past a bound. The dialling process ending
// before the link is up hangs up too. Once pppd has ended, the modem is hung
// up (ModemHangUp.h) before the device's locks go.
//
// Usage: quorline-ppp-supervisor STATE-FOLDER HANDLE PPPD PEER DEVICE
// Descriptors: 3 pppd's options pipe, kept open for pppd to read through
// /proc, 4 a socket whose other end the dialling process holds; any other
// it was started with is closed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/ras/ModemHangUp.h"
#include "platform/ras/PppdLaunch.h"
#include "platform/ras/ProcessIdentity.h"
#include "platform/ras/RasApi.h"
#include "platform/ras/StateFolder.h"
#include "platform/ras/UucpLock.h"

namespace {

// Longer than pppd's own link termination with lcp-max-terminate 1.
constexpr int kKillAfterMs = 4000;
constexpr const char kAddressLine[] = "local  IP address ";

ras::StateFolder g_folder;
HRASCONN g_handle = 0;

// Changes the call's record under the folder's lock; false when it is gone.
bool Update(const std::function<void(ras::CallRecord&)>& change) {
    ras::StateFolder::Lock lock(g_folder);
    auto record = g_folder.ReadCall(g_handle);
    if (!record) return false;
    change(*record);
    return g_folder.WriteCall(*record);
}

bool HungUp() {
    ras::StateFolder::Lock lock(g_folder);
    auto record = g_folder.ReadCall(g_handle);
    return !record || record->releasing;
}

[[noreturn]] void RunPppd(const std::vector<std::string>& args, int log, int failed,
                          const std::vector<std::string>& locks) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    dup2(log, 1);
    dup2(log, 2);
    // pppd opens the line again by its name: not exclusive, and DTR drops
    // when its end closes it; its "lock" accepts a lock that holds its id.
    ioctl(0, TIOCNXCL);
    termios t{};
    if (tcgetattr(0, &t) == 0) {
        t.c_cflag |= HUPCL;
        tcsetattr(0, TCSANOW, &t);
    }
    for (const auto& lock : locks) ras::UucpLock::Replace(lock, getpid());
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    const int error = errno;
    (void)!write(failed, &error, sizeof error);
    _exit(127);
}

// Nothing of the program that started us but the modem and the options
// pipe, whatever it had open without close-on-exec: pppd inherits the rest.
void CloseInherited() {
    constexpr unsigned kFirst = ras::kOwnerFd + 1;
    if (close_range(kFirst, ~0U, 0) == 0) return;
    for (long fd = kFirst, end = sysconf(_SC_OPEN_MAX); fd < end; ++fd) close(static_cast<int>(fd));
}

// Waits for the line, which becomes the standard input, and its locks;
// false when the dialling process has gone first or a signal ends us.
bool AwaitLine(int signals, int owner, std::vector<std::string>* locks) {
    for (;;) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {owner, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[0].revents) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD) return false;
            continue;
        }
        int line = -1;
        if (!ras::ReceiveLine(owner, &line, locks)) return false;
        const bool moved = dup2(line, 0) == 0;
        close(line);
        return moved;
    }
}

// The local address in a line of pppd's log, or empty.
std::string AddressIn(const std::string& line) {
    const size_t at = line.find(kAddressLine);
    if (at == std::string::npos) return {};
    std::string address = line.substr(at + sizeof kAddressLine - 1);
    address.resize(std::min(address.find_first_of(" \t\r"), address.size()));
    return address;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: quorline-ppp-supervisor STATE-FOLDER HANDLE PPPD PEER DEVICE\n");
        return 2;
    }
    CloseInherited();
    int ownerFd = fcntl(ras::kOwnerFd, F_SETFD, FD_CLOEXEC) == 0 ? ras::kOwnerFd : -1;
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const int signals = signalfd(-1, &handled, SFD_CLOEXEC);

    ras::SetStateFolder(argv[1]);
    std::string why;
    const std::string handleText = argv[2];
    if (std::from_chars(handleText.data(), handleText.data() + handleText.size(), g_handle, 16).ec !=
            std::errc() ||
        !g_folder.Open("pppd", "", &why) || signals < 0 || ownerFd < 0)
        return 2;
    const std::string device = argv[5];
    // Nothing of the line is ours until it comes: a call that ends first
    // leaves nothing here to end or let go.
    std::vector<std::string> locks;
    if (!AwaitLine(signals, ownerFd, &locks)) return 0;
    auto release = [&](pid_t pid) {
        ras::ModemHangUp::AfterPppd(device, locks, pid, &ras::ModemHangUp::OpenDevice,
                                    &ras::ModemHangUp::Sleep);
    };
    // Written down before pppd starts, so a hang-up can find us; a call hung
    // up meanwhile never starts pppd.
    bool hungUp = false;
    if (!Update([&](ras::CallRecord& r) {
            hungUp = r.releasing;
            r.kept[ras::kept::kSupervisor] = ras::ProcessIdentity::Self().Text();
        }) ||
        hungUp)
        return 0;

    int log[2], failed[2];
    if (pipe2(log, O_CLOEXEC) != 0 || pipe2(failed, O_CLOEXEC) != 0) return 1;
    std::vector<std::string> args = {argv[3]};
    for (auto& a : ras::PppdArguments(
             argv[4], "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(ras::kOptionsFd)))
        args.push_back(a);
    const pid_t pppd = fork();
    if (pppd == 0) RunPppd(args, log[1], failed[1], locks);
    close(log[1]);
    close(failed[1]);
    // Only pppd holds the line from here.
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(null, 0);
    int error = 0;
    const bool execFailed = pppd < 0 || read(failed[0], &error, sizeof error) == sizeof error;
    close(failed[0]);
    if (execFailed) {
        if (pppd > 0) waitpid(pppd, nullptr, 0);
        Update([&](ras::CallRecord& r) { r.kept[ras::kept::kExit] = "exec:" + std::to_string(error); });
        release(pppd);
        return 0;
    }
    Update([&](ras::CallRecord& r) { r.kept[ras::kept::kPppd] = ras::ProcessIdentity::Of(pppd).Text(); });

    bool terminating = false;
    timespec killAt{};
    int status = 0;
    bool reaped = false;
    int logFd = log[0];
    std::string pending;
    bool up = false;
    bool causeKept = false;
    auto terminate = [&] {
        if (terminating) return;
        terminating = true;
        kill(pppd, SIGTERM);
        clock_gettime(CLOCK_MONOTONIC, &killAt);
        killAt.tv_sec += kKillAfterMs / 1000;
    };
    if (HungUp()) terminate();
    while (!reaped) {
        int timeout = -1;
        if (terminating) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long left =
                (killAt.tv_sec - now.tv_sec) * 1000LL + (killAt.tv_nsec - now.tv_nsec) / 1000000;
            timeout = left > 0 ? static_cast<int>(left) : 0;
            if (left <= 0) kill(pppd, SIGKILL);
            if (left <= 0) timeout = -1;
        }
        pollfd fds[3] = {{signals, POLLIN, 0}, {logFd, POLLIN, 0}, {ownerFd, POLLIN, 0}};
        const int n = poll(fds, 3, timeout);
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && fds[2].revents) {
            // The dialling process has gone (or let go once the link was up).
            close(ownerFd);
            ownerFd = -1;
            if (!up) terminate();
        }
        if (n > 0 && fds[0].revents) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD) terminate();
            if (waitpid(pppd, &status, WNOHANG) == pppd) reaped = true;
        }
        if (n > 0 && logFd >= 0 && fds[1].revents) {
            char buffer[1024];
            const ssize_t got = read(logFd, buffer, sizeof buffer);
            if (got <= 0) {
                close(logFd);
                logFd = -1;
                continue;
            }
            pending.append(buffer, static_cast<size_t>(got));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const std::string line = pending.substr(0, end);
                if (const DWORD cause = causeKept ? 0 : ras::PppdMessageCode(line)) {
                    causeKept = true;
                    Update([&](ras::CallRecord& r) { r.kept[ras::kept::kCause] = std::to_string(cause); });
                }
                const std::string address = AddressIn(line);
                if (address.empty()) continue;
                up = true;
                Update([&](ras::CallRecord& r) {
                    if (r.releasing) return;
                    r.state = RASCS_Connected;
                    if (r.connected == 0) r.connected = static_cast<std::int64_t>(std::time(nullptr));
                    r.kept[ras::kept::kAddress] = address;
                });
            }
            if (pending.size() > 4096) pending.clear();
        }
    }
    if (!reaped) waitpid(pppd, &status, 0);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Our own hang-up is no outcome; any end after the link came up is a drop.
    Update([&](ras::CallRecord& r) {
        if (r.releasing) return;
        r.kept[ras::kept::kExit] = std::to_string(exitStatus);
        if (r.state == RASCS_Connected) {
            r.state = RASCS_Disconnected;
            r.error = ERROR_PORT_DISCONNECTED;
        }
    });
    release(pppd);
    return 0;
}
