#include "platform/ras/PppdLaunch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace ras {

namespace {

// pppd's exit statuses before the link is up, and what the dial cycle must
// make of them: set-up faults name their cause and stop the cycle.
struct ExitRow {
    int status;
    DWORD code;
};
const ExitRow kExits[] = {
    {2, ERROR_PPP_BAD_OPTIONS},         {3, ERROR_PPP_NOT_PRIVILEGED},   {4, ERROR_PPP_NO_KERNEL_SUPPORT},
    {6, ERROR_PORT_ALREADY_OPEN},       {7, ERROR_DEVICE_NOT_PERMITTED}, {10, ERROR_REQUEST_TIMEOUT},
    {11, ERROR_PPP_PEER_NEEDS_NOAUTH},  {15, ERROR_REQUEST_TIMEOUT},     {16, ERROR_PORT_DISCONNECTED},
    {19, ERROR_AUTHENTICATION_FAILURE},
};

// pppd's own messages that say more than its exit status: it exits with 1
// (a fatal error) for options it refuses once the peers file is read.
struct MessageRow {
    const char* text;
    DWORD code;
};
const MessageRow kMessages[] = {
    {"The remote system is required to authenticate itself", ERROR_PPP_PEER_NEEDS_NOAUTH},
    // Refused by the server, whatever ends the link next (its LCP end may
    // overtake the status).
    {"PAP authentication failed", ERROR_AUTHENTICATION_FAILURE},
    {"CHAP authentication failed", ERROR_AUTHENTICATION_FAILURE},
    // A far end that never answers LCP (or IPCP): pppd then hangs its line
    // up and ends with 16, as if the modem had.
    {"timeout sending Config-Requests", ERROR_REQUEST_TIMEOUT},
    {"lacks kernel support for PPP", ERROR_PPP_NO_KERNEL_SUPPORT},
    {"Couldn't open the /dev/ppp device", ERROR_PPP_NO_KERNEL_SUPPORT},
    {"privileged option", ERROR_PPP_NOT_PRIVILEGED},
    {"requires root privilege", ERROR_PPP_NOT_PRIVILEGED},
};

std::string Folder(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

bool Executable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string PppdQuoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string PppdOptionsText(const std::string& user, const std::string& password) {
    std::string text = "hide-password\n";
    if (!user.empty()) text += "user " + PppdQuoted(user) + "\n";
    if (!password.empty()) text += "password " + PppdQuoted(password) + "\n";
    return text;
}

std::vector<std::string> PppdArguments(const std::string& peer, const std::string& options) {
    // "call" first, so that what follows overrides the provider's file; a
    // short link termination, so that a hang-up ends pppd within a second;
    // the log to the supervisor last, over a "nolog" or "logfile" in any
    // options file.
    return {"call", peer, "file", options, "nodetach", "lcp-max-terminate", "1", "logfd", "1"};
}

std::string PppdProgram() {
    const char* test = std::getenv("QUORLINE_TEST_PPPD");
    return test && *test ? test : "/usr/sbin/pppd";
}

std::string SupervisorProgram() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "quorline-ppp-supervisor";
    const std::string here = Folder(std::string(self, static_cast<size_t>(n)));
    for (const std::string& candidate :
         {here + "/quorline-ppp-supervisor", Folder(here) + "/src/quorline-ppp-supervisor",
          Folder(here) + "/libexec/quorline/quorline-ppp-supervisor"})
        if (Executable(candidate)) return candidate;
    return here + "/quorline-ppp-supervisor";
}

namespace {

// A pipe (or, with a socket, a pair of sockets) whose end for the child is
// above the descriptors the child's are moved to, so that none is
// overwritten; false when there is none.
bool HighPair(int fds[2], bool socket) {
    if (socket ? socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0 : pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const int childEnd = fcntl(fds[0], F_DUPFD_CLOEXEC, 10);
    close(fds[0]);
    fds[0] = childEnd;
    if (childEnd >= 0) return true;
    close(fds[1]);
    return false;
}

// The most a line's message holds: its locks' paths.
constexpr size_t kLineMessage = 8192;

}  // namespace

DWORD LaunchSupervisor(const std::string& stateFolder, HRASCONN handle, const std::string& devicePath,
                       const std::string& peer, const std::string& optionsText, int* owner) {
    int pipeFds[2], ownerFds[2];
    if (!HighPair(pipeFds, false)) return ERROR_SUPERVISOR_CANNOT_RUN;
    if (!HighPair(ownerFds, true)) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return ERROR_SUPERVISOR_CANNOT_RUN;
    }
    // The pipe holds the whole text (far below its capacity) before anyone reads.
    const bool written =
        write(pipeFds[1], optionsText.data(), optionsText.size()) == static_cast<ssize_t>(optionsText.size());
    close(pipeFds[1]);
    if (!written) {
        close(pipeFds[0]);
        close(ownerFds[0]);
        close(ownerFds[1]);
        return ERROR_SUPERVISOR_CANNOT_RUN;
    }
    char handleText[16];
    std::snprintf(handleText, sizeof handleText, "%08x", handle);
    std::vector<std::string> args = {SupervisorProgram(), stateFolder, handleText,
                                     PppdProgram(),       peer,        devicePath};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The line comes later, with StartPppd.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], kOptionsFd);
    posix_spawn_file_actions_adddup2(&actions, ownerFds[0], kOwnerFd);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: the link outlives this process and its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(pipeFds[0]);
    close(ownerFds[0]);
    if (rc != 0) {
        close(ownerFds[1]);
        std::fprintf(stderr, "quorline: cannot start %s: %s\n", argv[0], std::strerror(rc));
        return ERROR_SUPERVISOR_CANNOT_RUN;
    }
    *owner = ownerFds[1];
    // Reaped as it ends while this process runs; later it belongs to init.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

DWORD StartPppd(int owner, int fd, const std::vector<std::string>& locks) {
    std::string text;
    for (const auto& lock : locks) text += lock + '\0';
    if (text.empty() || text.size() > kLineMessage) return ERROR_SUPERVISOR_CANNOT_RUN;
    iovec data{text.data(), text.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof fd)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof fd);
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    // A supervisor that has gone (it could not open the state folder, say)
    // is an error of the call, not a SIGPIPE of this process.
    ssize_t sent;
    while ((sent = sendmsg(owner, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return sent == static_cast<ssize_t>(text.size()) ? 0 : ERROR_SUPERVISOR_CANNOT_RUN;
}

bool ReceiveLine(int owner, int* fd, std::vector<std::string>* locks) {
    std::string text(kLineMessage, '\0');
    iovec data{text.data(), text.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    while ((got = recvmsg(owner, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    *fd = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); got > 0 && c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(fd, CMSG_DATA(c), sizeof(int));
    if (got <= 0 || *fd < 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
        return false;
    }
    locks->clear();
    text.resize(static_cast<size_t>(got));
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = std::min(text.find('\0', at), text.size());
        if (end > at) locks->push_back(text.substr(at, end - at));
    }
    return !locks->empty();
}

DWORD PppdMessageCode(const std::string& line) {
    for (const auto& row : kMessages)
        if (line.find(row.text) != std::string::npos) return row.code;
    return 0;
}

DWORD PppdExitCode(const std::string& status, DWORD cause) {
    if (status.rfind("exec:", 0) == 0) return ERROR_PPP_CANNOT_RUN;
    if (cause) return cause;
    int n = -1;
    std::from_chars(status.data(), status.data() + status.size(), n);
    for (const auto& row : kExits)
        if (row.status == n) return row.code;
    return ERROR_PPP_FAILED;
}

}  // namespace ras
