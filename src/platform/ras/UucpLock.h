// The UUCP lock of a serial device (/var/lock/LCK..ttyS0), which pppd's
// "lock" option and other dialling programs honour: it holds the id of the
// process that uses the device. A lock whose process has gone is stale and
// taken over.
#pragma once

#include <sys/types.h>

#include <string>

namespace ras {

class UucpLock {
  public:
    static std::string PathFor(const std::string& device);
    // Takes the lock for this process; false when a live process holds it.
    // A folder where no lock can be written counts as no lock.
    static bool Take(const std::string& path);
    // A new lock that names pid; false (errno EEXIST) when there is one.
    static bool Write(const std::string& path, pid_t pid);
    // Hands a lock of ours to pid (pppd accepts a lock that holds its own id).
    static bool Replace(const std::string& path, pid_t pid);
    // Removes the lock if it still names pid.
    static void Remove(const std::string& path, pid_t pid);
};

}  // namespace ras
