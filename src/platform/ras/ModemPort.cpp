/*
 * Takes a serial device for this process, sets it up as a raw line and runs AT commands on it one
 * at a time. Open comes first, then any number of Command calls, and HandOver before the
 * descriptor goes to pppd. Within a command, Send and NextLine share one absolute deadline and
 * leave all waiting to Await, because the descriptor is non-blocking. What Open gained before a
 * failure stays in m_fd and m_locks, and the destructor releases it.
 */
#include "platform/ras/ModemPort.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ras/DeviceHolders.h"
#include "platform/ras/UucpLock.h"

namespace ras {

namespace {

constexpr size_t kMaxLine = 512;

struct Speed {
    unsigned value;
    speed_t code;
};
const Speed kSpeeds[] = {{300, B300},       {1200, B1200},     {2400, B2400},     {4800, B4800},
                         {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                         {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

DWORD OpenError(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            return ERROR_DEVICE_DOES_NOT_EXIST;
        case EACCES:
        case EPERM:
            return ERROR_DEVICE_NOT_PERMITTED;
        // What open reports to a user other than root while another program has set TIOCEXCL on
        // the device.
        case EBUSY:
            return ERROR_PORT_ALREADY_OPEN;
        default:
            return ERROR_HARDWARE_FAILURE;
    }
}

bool StartsWith(const std::string& line, const char* word) {
    return line.compare(0, std::strlen(word), word) == 0;
}

}  // namespace

ModemPort::~ModemPort() {
    if (m_fd >= 0) {
        // The exclusive use ends with us: it would outlast this descriptor
        // while another one of the device stays open, and only root may
        // open an exclusive device again.
        ioctl(m_fd, TIOCNXCL);
        close(m_fd);
    }
    // The locks go after the close, so a program that waits for them does not find the device
    // still open here.
    for (const auto& lock : m_locks) UucpLock::Remove(lock, getpid());
}

DWORD ModemPort::TakeLocks(const std::string& device) {
    for (const auto& lock : UucpLock::PathsFor(device)) {
        UucpLock::Holder holder;
        switch (UucpLock::Take(lock, &holder)) {
            case UucpLock::Taken::yes:
                // Recorded at once: if a later lock of the device fails, the destructor still
                // removes this one.
                m_locks.push_back(lock);
                continue;
            case UucpLock::Taken::held:
                std::fprintf(stderr, "quorline: %s is in use: its lock %s names %s\n", device.c_str(),
                             lock.c_str(), DeviceHolders::Describe(holder.pid).c_str());
                return ERROR_PORT_ALREADY_OPEN;
            case UucpLock::Taken::stale: {
                const passwd* pw = getpwuid(holder.owner);
                const std::string owner = pw ? pw->pw_name : "uid " + std::to_string(holder.owner);
                std::fprintf(stderr,
                             "quorline: the lock %s of %s is left over from a program that has ended; it "
                             "belongs to the user %s: root must remove it\n",
                             lock.c_str(), device.c_str(), owner.c_str());
                return ERROR_PORT_STALE_LOCK;
            }
        }
    }
    return 0;
}

DWORD ModemPort::Open(const std::string& device, unsigned speed) {
    if (DWORD e = TakeLocks(device)) return e;
    // Another program that holds the device open without a lock (a modem
    // manager probing it) would answer in our dialogue.
    if (const pid_t other = DeviceHolders::Find(device)) {
        std::fprintf(stderr, "quorline: %s is open in %s\n", device.c_str(),
                     DeviceHolders::Describe(other).c_str());
        return ERROR_PORT_ALREADY_OPEN;
    }
    // Non-blocking: the open must not wait for a carrier.
    m_fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0 && errno == EBUSY)
        std::fprintf(stderr, "quorline: %s is held open by another program\n", device.c_str());
    if (m_fd < 0) return OpenError(errno);
    if (!isatty(m_fd)) return ERROR_DEVICE_DOES_NOT_EXIST;
    if (ioctl(m_fd, TIOCEXCL) != 0) return OpenError(errno);
    termios t{};
    if (tcgetattr(m_fd, &t) != 0) return ERROR_HARDWARE_FAILURE;
    cfmakeraw(&t);
    // Carrier is ignored while dialling; the modem hangs up when the port
    // is closed for the last time.
    t.c_cflag |= CLOCAL | CREAD | CRTSCTS | HUPCL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // A speed missing from the table keeps this default: 9600 gives B9600, but 14400 matches no
    // row and gives B115200.
    speed_t code = B115200;
    for (const auto& s : kSpeeds)
        if (s.value == speed) code = s.code;
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
    if (tcsetattr(m_fd, TCSANOW, &t) != 0) return ERROR_HARDWARE_FAILURE;
    // Drops bytes that were queued before the new settings applied.
    tcflush(m_fd, TCIOFLUSH);
    return 0;
}

// due is a point in time, not a duration, so repeated waits cannot stretch the limit: with 5000 ms
// allowed and 3000 gone, the next wait gets 2000. Once nothing is left it reports timedOut without
// asking progress.
bool ModemPort::Await(CallProgress& progress, bool writing, clk::Ms due, Answer* why) {
    const clk::Ms left = due - clk::Get().Now();
    const CallProgress::Io io = left <= 0 ? CallProgress::Io::timedOut
                                : writing ? progress.WaitWritable(m_fd, left)
                                          : progress.WaitReadable(m_fd, left);
    if (io == CallProgress::Io::ready) return true;
    *why = io == CallProgress::Io::over ? Answer::over : Answer::timedOut;
    return false;
}

bool ModemPort::NextLine(CallProgress& progress, clk::Ms due, std::string* line, Answer* why) {
    for (;;) {
        const size_t end = m_buffer.find_first_of("\r\n");
        if (end != std::string::npos) {
            *line = m_buffer.substr(0, end);
            // CR and LF each end a line, so "\r\nOK\r\n" yields two empty lines, which are
            // skipped, then "OK". The last "\n" stays in the buffer and is skipped by the next
            // call.
            m_buffer.erase(0, end + 1);
            if (!line->empty()) return true;
            continue;
        }
        if (m_buffer.size() > kMaxLine) m_buffer.clear();  // not a modem's answer
        if (!Await(progress, false, due, why)) return false;
        char buffer[256];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            // A read may end in mid-line; the piece stays in m_buffer until its line end arrives.
            m_buffer.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return *why = Answer::failed, false;  // the device has gone
        }
    }
}

bool ModemPort::Send(CallProgress& progress, const std::string& text, clk::Ms due, Answer* why) {
    // A write may take only part of the text, so done marks where the next one resumes. Waiting
    // starts only when the device takes nothing (EAGAIN).
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(m_fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // n == 0 is tested first because errno means something only after a negative result.
        if (n == 0 || errno != EAGAIN) return *why = Answer::failed, false;
        if (!Await(progress, true, due, why)) return false;
    }
    return true;
}

ModemPort::Answer ModemPort::Command(CallProgress& progress, const std::string& command, clk::Ms limit,
                                     const char* const* finals, std::string* answer) {
    // Both our buffer and the kernel's input queue are emptied, or a late line from the previous
    // command could pass for the answer to this one.
    m_buffer.clear();
    tcflush(m_fd, TCIFLUSH);
    const clk::Ms due = clk::Get().Now() + limit;
    Answer why = Answer::failed;
    if (!Send(progress, command + "\r", due, &why)) return why;
    std::string line;
    while (NextLine(progress, due, &line, &why)) {
        // finals must end with a null pointer. Its words match as prefixes, so "CONNECT" accepts
        // "CONNECT 115200", and the caller gets the whole line.
        for (const char* const* f = finals; *f; ++f) {
            if (StartsWith(line, *f)) {
                *answer = line;
                return Answer::got;
            }
        }
    }
    return why;
}

bool ModemPort::HandOver() {
    const int flags = fcntl(m_fd, F_GETFL);
    // O_NONBLOCK belongs to the open file description, so clearing it here also holds for a copy
    // of the descriptor passed to another process.
    return flags >= 0 && fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && ioctl(m_fd, TIOCNXCL) == 0;
}

}  // namespace ras
