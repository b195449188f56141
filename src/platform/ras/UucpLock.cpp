#include "platform/ras/UucpLock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

namespace ras {

namespace {

constexpr const char* kLockFolder = "/var/lock";

// The id a lock names, or 0.
pid_t ReadLock(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char text[64];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    const char* p = text;
    while (p < text + n && *p == ' ') ++p;
    pid_t pid = 0;
    if (std::from_chars(p, text + n, pid).ec != std::errc() || pid <= 0) {
        // The older binary form: the id as 4 bytes.
        if (n == sizeof(int)) std::copy(text, text + sizeof(int), reinterpret_cast<char*>(&pid));
    }
    return pid > 0 ? pid : 0;
}

bool Running(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

std::string UucpLock::PathFor(const std::string& device) {
    return std::string(kLockFolder) + "/LCK.." + device.substr(device.find_last_of('/') + 1);
}

bool UucpLock::Take(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Write(path, getpid())) return true;
        if (errno != EEXIST) return true;  // no lock can be had here: none is kept
        const pid_t holder = ReadLock(path);
        if (holder == getpid() || (holder != 0 && Running(holder))) return holder == getpid();
        unlink(path.c_str());  // stale
    }
    return false;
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
    const int saved = errno;
    unlink(temp.c_str());
    errno = linked ? 0 : saved;
    return linked;
}

bool UucpLock::Replace(const std::string& path, pid_t pid) {
    const std::string temp = Prepared(path, pid);
    if (!temp.empty() && rename(temp.c_str(), path.c_str()) == 0) return true;
    if (!temp.empty()) unlink(temp.c_str());
    return false;
}

void UucpLock::Remove(const std::string& path, pid_t pid) {
    if (ReadLock(path) == pid) unlink(path.c_str());
}

}  // namespace ras
