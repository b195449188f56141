/*
 * Searches /proc for a process with a given device open, matching device numbers rather than
 * paths, and words a pid for display. Find stops at the first match; Describe falls back to the
 * bare number when the name cannot be read.
 */
#include "platform/ras/DeviceHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace ras {

namespace {

// Whether one of the process's descriptors is the device (rdev).
bool Holds(const std::string& process, dev_t rdev) {
    DIR* fds = opendir((process + "/fd").c_str());
    if (!fds) return false;  // another user's: hidden
    bool found = false;
    while (const dirent* d = readdir(fds)) {
        if (d->d_name[0] == '.') continue;
        struct stat st {};
        // Flags of 0 follow the descriptor's link to the open file itself, and st_rdev matches
        // even when the device was opened under another name.
        if (fstatat(dirfd(fds), d->d_name, &st, 0) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev) {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}

}  // namespace

pid_t DeviceHolders::Find(const std::string& device) {
    struct stat target {};
    if (stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return 0;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    const pid_t self = getpid();
    while (const dirent* d = readdir(proc)) {
        // Only the numbered folders of /proc are processes.
        if (!std::isdigit(static_cast<unsigned char>(d->d_name[0]))) continue;
        const pid_t pid = static_cast<pid_t>(std::atoi(d->d_name));
        if (pid == self || !Holds(std::string("/proc/") + d->d_name, target.st_rdev)) continue;
        found = pid;
        break;
    }
    closedir(proc);
    return found;
}

std::string DeviceHolders::Describe(pid_t pid) {
    std::string text = "process " + std::to_string(pid);
    const int fd = open(("/proc/" + std::to_string(pid) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char name[64];
    const ssize_t n = read(fd, name, sizeof name);
    close(fd);
    // comm ends in a newline, dropped below: "minicom" reads as 8 bytes and keeps 7. An error or a
    // lone newline leaves no name to add.
    if (n <= 1) return text;
    return text + " (" + std::string(name, static_cast<size_t>(n - 1)) + ")";
}

}  // namespace ras
