// A process known by its id and its start time, so that an id the system
// has given to another process since is never taken for it. Read from
// /proc/PID/stat, which any user may read (unlike the /proc/PID/exe of a
// set-user-id program such as pppd).
#pragma once

#include <sys/types.h>

#include <string>

namespace ras {

struct ProcessIdentity {
    pid_t pid = 0;
    unsigned long long start = 0;  // in clock ticks since boot

    static ProcessIdentity Of(pid_t pid);  // start 0 when there is no such process
    static ProcessIdentity Self();
    // Read back from the text form; pid 0 when it does not parse.
    static ProcessIdentity Parse(const std::string& text);
    std::string Text() const;  // "PID:START"
    // Still running (an ended process that is not yet reaped is not).
    bool Alive() const;
    // Signals the process if it is still the one known; false otherwise.
    bool Signal(int signal) const;
};

}  // namespace ras
