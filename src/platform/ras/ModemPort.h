// A modem on a serial device, as the pppd line dials it: opened exclusive,
// without becoming our controlling terminal, raw, at the entry's speed,
// with hardware flow control and DTR dropped when the last user closes it;
// and the AT dialogue on it. Reading is real I/O; the limits of the
// dialogue run on the clock (CallProgress::WaitReadable).
#pragma once

#include <string>

#include "platform/ras/Line.h"

namespace ras {

class ModemPort {
  public:
    ModemPort() = default;
    ~ModemPort();  // closes the device (the modem hangs up) and drops our lock
    ModemPort(const ModemPort&) = delete;
    ModemPort& operator=(const ModemPort&) = delete;

    // 0, or the code that says why the device cannot be used.
    DWORD Open(const std::string& device, unsigned speed);
    int fd() const { return m_fd; }
    const std::string& lockPath() const { return m_lock; }

    // Sends a command (CR added) and reads the modem's lines until one of
    // final answers: *answer is that line. Echo, blank lines and other
    // lines (RING) are passed over.
    enum class Answer { got, timedOut, over, failed };
    Answer Command(CallProgress& progress, const std::string& command, clk::Ms limit,
                   const char* const* finals, std::string* answer);

    // Readies the device to be handed to pppd: blocking again, and no
    // longer exclusive, since pppd opens it again by its name.
    bool HandOver();

  private:
    bool NextLine(CallProgress& progress, clk::Ms due, std::string* line, Answer* why);

    int m_fd = -1;
    std::string m_lock;
    std::string m_buffer;
};

}  // namespace ras
