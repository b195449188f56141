/*
 * Opens a serial device for dialling and runs the modem dialogue on it. Open takes the lock file
 * before it touches the device; when a later step fails, what was gained stays in the members and
 * the destructor gives it back. Command sends one command, and NextLine cuts the replies out of
 * m_buffer, which carries partial lines from one read to the next. HandOver comes after the
 * dialogue, because reading here relies on the non-blocking descriptor.
 */
#include "platform/ras/ModemPort.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
        case EBUSY:
            return ERROR_PORT_ALREADY_OPEN;
        default:
            return ERROR_HARDWARE_FAILURE;
    }
}

// A prefix is enough: the word "CONNECT" also accepts the line "CONNECT 57600".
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
    // Removed after the close, so that whoever takes the lock next does not find the device still
    // held here.
    if (!m_lock.empty()) UucpLock::Remove(m_lock, getpid());
}

DWORD ModemPort::Open(const std::string& device, unsigned speed) {
    const std::string lock = UucpLock::PathFor(device);
    if (!UucpLock::Take(lock)) return ERROR_PORT_ALREADY_OPEN;
    // Kept only once the lock is ours; otherwise the destructor would try to remove another
    // holder's lock.
    m_lock = lock;
    // Non-blocking: the open must not wait for a carrier.
    m_fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return OpenError(errno);
    // Other kinds of file can be opened too, but have no line settings to change.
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
    // A speed that is not in the table falls back to this one without an error: 14400 runs at
    // 115200.
    speed_t code = B115200;
    for (const auto& s : kSpeeds)
        if (s.value == speed) code = s.code;
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
    if (tcsetattr(m_fd, TCSANOW, &t) != 0) return ERROR_HARDWARE_FAILURE;
    tcflush(m_fd, TCIOFLUSH);
    return 0;
}

// Returns the next line that is not empty; on false, *why holds the reason. CR and LF each end a
// line, so "\r\nOK\r\n" gives two empty lines, which are skipped, then "OK"; the last "\n" stays
// in the buffer and is skipped by a later call.
bool ModemPort::NextLine(CallProgress& progress, clk::Ms due, std::string* line, Answer* why) {
    for (;;) {
        const size_t end = m_buffer.find_first_of("\r\n");
        if (end != std::string::npos) {
            *line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (!line->empty()) return true;
            continue;
        }
        // Complete lines were taken out above, so what is left here has no line end yet.
        if (m_buffer.size() > kMaxLine) m_buffer.clear();  // not a modem's answer
        const clk::Ms left = due - clk::Get().Now();
        // A limit below 0 means no limit to WaitReadable, so a deadline that has passed must be
        // caught before the call.
        switch (left <= 0 ? CallProgress::Io::timedOut : progress.WaitReadable(m_fd, left)) {
            case CallProgress::Io::over:
                return *why = Answer::over, false;
            case CallProgress::Io::timedOut:
                return *why = Answer::timedOut, false;
            case CallProgress::Io::ready:
                break;
        }
        char buffer[256];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        // EAGAIN and EINTR fit neither branch and go round again, with the time left worked out
        // afresh.
        if (n > 0) {
            m_buffer.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return *why = Answer::failed, false;  // the device has gone
        }
    }
}

ModemPort::Answer ModemPort::Command(CallProgress& progress, const std::string& command, clk::Ms limit,
                                     const char* const* finals, std::string* answer) {
    const std::string text = command + "\r";
    // Late replies to an earlier command, here or still in the kernel's queue, would otherwise
    // pass for the answer to this one.
    m_buffer.clear();
    tcflush(m_fd, TCIFLUSH);
    // A write may take only part of the text; done marks where the next one goes on.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(m_fd, text.data() + done, text.size() - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Answer::failed;
        done += static_cast<size_t>(n);
    }
    // The limit starts once the command is written and covers all lines together, so echo or RING
    // does not extend it.
    const clk::Ms due = clk::Get().Now() + limit;
    Answer why = Answer::failed;
    std::string line;
    while (NextLine(progress, due, &line, &why)) {
        // The list of final answers ends with a null pointer.
        for (const char* const* f = finals; *f; ++f) {
            if (StartsWith(line, *f)) {
                *answer = line;
                return Answer::got;
            }
        }
    }
    return why;
}

// The blocking mode belongs to the open file, not to the descriptor number, so a duplicate passed
// to a child process has it too.
bool ModemPort::HandOver() {
    const int flags = fcntl(m_fd, F_GETFL);
    return flags >= 0 && fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && ioctl(m_fd, TIOCNXCL) == 0;
}

}  // namespace ras
