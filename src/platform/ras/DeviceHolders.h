// Which other processes hold a device open, as far as /proc lets this user
// see: a process of another user (a root-owned modem manager, say) hides its
// descriptors.
#pragma once

#include <sys/types.h>

#include <string>

namespace ras {

class DeviceHolders {
  public:
    // A process other than this one that has the device open, or 0.
    static pid_t Find(const std::string& device);
    // "process 812 (minicom)"
    static std::string Describe(pid_t pid);
};

}  // namespace ras
