// The UUCP lock of a serial device (/var/lock/LCK..ttyS0), which pppd's
// "lock" option and other dialling programs honour: it holds the id of the
// process that uses the device. A lock whose process has gone is stale and
// taken over.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ras {

class UucpLock {
  public:
    // The lock of a device as pppd names it: the path after "/dev/" with
    // each '/' turned into '_' (/dev/pts/3: LCK..pts_3), else the last part.
    static std::string PathFor(const std::string& device);
    // The locks one modem goes by: its real path's, then the name's as
    // given where that differs (a link such as /dev/modem).
    static std::vector<std::string> PathsFor(const std::string& device);

    enum class Taken { yes, held, stale };
    struct Holder {
        pid_t pid = 0;    // the live process that holds it (held)
        uid_t owner = 0;  // whose stale lock this process may not remove (stale)
    };
    // Takes the lock for this process: held when a live process holds it,
    // stale when its process has gone but the lock is another user's in a
    // folder where only its owner may remove it. A folder where no lock can
    // be written counts as no lock.
    static Taken Take(const std::string& path, Holder* holder = nullptr);
    // A new lock that names pid; false (errno EEXIST) when there is one.
    static bool Write(const std::string& path, pid_t pid);
    // Hands a lock of ours to pid (pppd accepts a lock that holds its own id).
    static bool Replace(const std::string& path, pid_t pid);
    // Removes the lock if it still names pid.
    static void Remove(const std::string& path, pid_t pid);
    // The id a lock names, or 0.
    static pid_t Read(const std::string& path);
    // Whether a process runs: one that has ended but is not yet reaped has not.
    static bool Running(pid_t pid);
};

}  // namespace ras
