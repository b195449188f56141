/*
 * Takes, reads, hands over and removes the lock files by which programs keep off each other's
 * serial device. Take tries to write a new lock; when there is one already, Read gets the id in it
 * and Running tells whether to give way or to clear it and try again. Write and Replace both start
 * from a finished temporary file: Write links it into place, so an existing lock wins, while
 * Replace renames it over whatever is there.
 */
#include "platform/ras/UucpLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/ras/ProcessIdentity.h"

namespace ras {

namespace {

constexpr const char* kLockFolder = "/var/lock";

}  // namespace

pid_t UucpLock::Read(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char text[64];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    // The id is padded on the left, as in "      1234", and from_chars does not skip blanks
    // itself.
    const char* p = text;
    while (p < text + n && *p == ' ') ++p;
    pid_t pid = 0;
    if (std::from_chars(p, text + n, pid).ec != std::errc() || pid <= 0) {
        // The older binary form: the id as 4 bytes.
        if (n == sizeof(int)) std::copy(text, text + sizeof(int), reinterpret_cast<char*>(&pid));
    }
    return pid > 0 ? pid : 0;
}

bool UucpLock::Running(pid_t pid) {
    // Signal 0 sends nothing and only asks whether the process exists; EPERM means that it does,
    // under another user.
    if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
    // A zombie still answers kill(); its state says it has ended. Where
    // /proc hides the process, it counts as running.
    const ProcessIdentity id = ProcessIdentity::Of(pid);
    return id.start == 0 || id.Alive();
}

std::string UucpLock::PathFor(const std::string& device) {
    std::string name = device.substr(device.find_last_of('/') + 1);
    const size_t dev = device.find("dev/");
    if (dev != std::string::npos) {
        name = device.substr(dev + 4);
        std::replace(name.begin(), name.end(), '/', '_');
    }
    return std::string(kLockFolder) + "/LCK.." + name;
}

std::vector<std::string> UucpLock::PathsFor(const std::string& device) {
    std::vector<std::string> paths;
    char real[PATH_MAX];
    // realpath fails for a device that does not exist, which leaves the given name alone. With
    // /dev/modem linked to /dev/ttyS0 the result is LCK..ttyS0, then LCK..modem.
    if (realpath(device.c_str(), real)) paths.push_back(PathFor(real));
    const std::string given = PathFor(device);
    if (paths.empty() || paths[0] != given) paths.push_back(given);
    return paths;
}

UucpLock::Taken UucpLock::Take(const std::string& path, Holder* holder) {
    Holder unused;
    if (!holder) holder = &unused;
    // The first round may clear a stale lock and the second then writes ours. If another process
    // slips in between, the second round judges its lock afresh. Running out of rounds returns
    // held with holder->pid still 0.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Write(path, getpid())) return Taken::yes;
        if (errno != EEXIST) return Taken::yes;  // no lock can be had here: none is kept
        const pid_t pid = Read(path);
        if (pid == getpid()) return Taken::yes;
        if (pid != 0 && Running(pid)) {
            holder->pid = pid;
            return Taken::held;
        }
        struct stat st {};
        // In a folder with the sticky bit a user cannot delete another's file; lstat makes sure
        // the lock is still there and finds its owner.
        if (unlink(path.c_str()) != 0 && (errno == EPERM || errno == EACCES) &&
            lstat(path.c_str(), &st) == 0) {
            holder->owner = st.st_uid;
            return Taken::stale;
        }
    }
    return Taken::held;
}

namespace {

// The lock's text under a private name beside it; empty when it cannot be made.
std::string Prepared(const std::string& path, pid_t pid) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    const std::string temp = path + ".q" + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return {};
    const bool written = write(fd, text, length) == length;
    close(fd);
    if (!written) unlink(temp.c_str());
    return written ? temp : std::string();
}

}  // namespace

bool UucpLock::Write(const std::string& path, pid_t pid) {
    // Linked into place whole, so no other program reads it half written,
    // and never over another's lock.
    const std::string temp = Prepared(path, pid);
    if (temp.empty()) return false;
    const bool linked = link(temp.c_str(), path.c_str()) == 0;
    // unlink may change errno, and Take needs link's own EEXIST to tell a lock in the way from a
    // folder that takes none.
    const int saved = errno;
    unlink(temp.c_str());
    errno = linked ? 0 : saved;
    return linked;
}

// Overwrites without looking, so the caller must already hold the lock.
bool UucpLock::Replace(const std::string& path, pid_t pid) {
    const std::string temp = Prepared(path, pid);
    if (!temp.empty() && rename(temp.c_str(), path.c_str()) == 0) return true;
    if (!temp.empty()) unlink(temp.c_str());
    return false;
}

void UucpLock::Remove(const std::string& path, pid_t pid) {
    // The check spares a lock that another process has taken over since.
    if (Read(path) == pid) unlink(path.c_str());
}

}  // namespace ras
