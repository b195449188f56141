/*
 * Tells whether a remembered process is still the same one by comparing its start time in /proc
 * with the one noted earlier. Of takes the note, Text and Parse carry it as text, and Signal goes
 * through Alive, which reads /proc afresh.
 */
#include "platform/ras/ProcessIdentity.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace ras {

namespace {

// The state letter and the start time of a process; false when there is none.
bool ReadStat(pid_t pid, char* state, unsigned long long* start) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) return false;
    buffer[n] = '\0';
    // The command name may hold blanks and parentheses: fields follow the last ')'.
    const char* p = std::strrchr(buffer, ')');
    if (!p || p[1] != ' ') return false;
    p += 2;
    *state = *p;
    // p stands on field 3, the state; 19 steps over blanks bring it to field 22.
    for (int field = 3; field < 22; ++field) {  // the start time is field 22
        p = std::strchr(p, ' ');
        if (!p) return false;
        ++p;
    }
    return std::from_chars(p, buffer + n, *start).ec == std::errc();
}

}  // namespace

ProcessIdentity ProcessIdentity::Of(pid_t pid) {
    ProcessIdentity id{pid, 0};
    char state = 0;
    if (pid > 0 && !ReadStat(pid, &state, &id.start)) id.start = 0;
    return id;
}

ProcessIdentity ProcessIdentity::Self() {
    return Of(getpid());
}

ProcessIdentity ProcessIdentity::Parse(const std::string& text) {
    ProcessIdentity id;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return {};
    const char* end = text.data() + text.size();
    // "812:90411" gives pid 812 and start 90411; a failure in either half gives the empty
    // identity, not a half-filled one.
    if (std::from_chars(text.data(), text.data() + colon, id.pid).ec != std::errc() || id.pid <= 0 ||
        std::from_chars(text.data() + colon + 1, end, id.start).ec != std::errc())
        return {};
    return id;
}

std::string ProcessIdentity::Text() const {
    return std::to_string(pid) + ":" + std::to_string(start);
}

bool ProcessIdentity::Alive() const {
    char state = 0;
    unsigned long long now = 0;
    // Start 0 marks a process that was not found. A zombie keeps its id and start time until it is
    // reaped, hence the test of the state.
    return pid > 0 && start != 0 && ReadStat(pid, &state, &now) && now == start && state != 'Z' &&
           state != 'X';
}

bool ProcessIdentity::Signal(int signal) const {
    // Alive also requires a pid above 0; kill with 0 or a negative id would reach a group of
    // processes.
    return Alive() && kill(pid, signal) == 0;
}

}  // namespace ras
