// A modem on a serial device, as the pppd line dials it: opened exclusive,
// without becoming our controlling terminal, raw, at the entry's speed,
// with hardware flow control and DTR dropped when the last user closes it;
// and the AT dialogue on it. Reading is real I/O; the limits of the
// dialogue run on the clock (CallProgress::WaitReadable).
#pragma once

#include <string>
#include <vector>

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
    // The device's locks (UucpLock::PathsFor), held by this process.
    const std::vector<std::string>& locks() const { return m_locks; }

    // Sends a command (CR added) and reads the modem's lines until one of
    // final answers: *answer is that line. Echo, blank lines and other
    // lines (RING) are passed over. The limit and a hang-up hold for the
    // sending too: a line that takes nothing (a terminal another program
    // holds, flow control) must not keep the call.
    enum class Answer { got, timedOut, over, failed };
    Answer Command(CallProgress& progress, const std::string& command, clk::Ms limit,
                   const char* const* finals, std::string* answer);

    // Readies the device to be handed to pppd: blocking again, and no
    // longer exclusive, since pppd opens it again by its name.
    bool HandOver();

  private:
    // Waits until the line can be read (or written) before due; false with why.
    bool Await(CallProgress& progress, bool writing, clk::Ms due, Answer* why);
    bool NextLine(CallProgress& progress, clk::Ms due, std::string* line, Answer* why);
    bool Send(CallProgress& progress, const std::string& text, clk::Ms due, Answer* why);
    DWORD TakeLocks(const std::string& device);

    int m_fd = -1;
    std::vector<std::string> m_locks;
    std::string m_buffer;
};

}  // namespace ras
