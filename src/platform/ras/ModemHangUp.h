// Hanging up a modem once pppd has ended with it. The last close drops DTR
// only where pppd opened the device by its name, and a modem whose stored
// profile ignores DTR (&D0) stays off-hook whatever happens to it; so the
// line is opened again, DTR dropped for a second, and where the modem still
// shows a carrier, it gets the escape (+++ between guard times) and ATH0.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ras {

class ModemHangUp {
  public:
    // The modem's control lines and its input, as the hang-up uses them.
    class Lines {
      public:
        virtual ~Lines() = default;
        virtual bool SetDtr(bool on) = 0;  // false: the device has no DTR (a pseudo-terminal)
        virtual bool Carrier() = 0;
        virtual void Send(const std::string& text) = 0;
    };
    // Opens a device's lines; null where it cannot be opened.
    using Opener = std::function<std::unique_ptr<Lines>(const std::string& device)>;
    // pause waits so many milliseconds.
    using Pause = std::function<void(long)>;

    static constexpr long kDtrLowMs = 1000;
    static constexpr long kGuardMs = 1200;  // longer than the modems' usual escape guard (S12=50: 1 s)

    static void Run(Lines& lines, const Pause& pause);
    // Once pppd (its pid) has ended with device: the modem hung up under the
    // device's locks, which then go. pppd removes a lock it named itself; one
    // it left, or none, is ours meanwhile. A lock another program holds by
    // then leaves the device to that program.
    static void AfterPppd(const std::string& device, const std::vector<std::string>& locks, pid_t pppd,
                          const Opener& open, const Pause& pause);
    static std::unique_ptr<Lines> OpenDevice(const std::string& device);
    // In real time, for the supervisor, a small program that runs no clock
    // of the program's.
    static void Sleep(long ms);
};

}  // namespace ras
