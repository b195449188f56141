// Hanging up a modem once pppd has ended with it. The last close drops DTR
// only where pppd opened the device by its name, and a modem whose stored
// profile ignores DTR (&D0) stays off-hook whatever happens to it; so the
// line is opened again, DTR dropped for a second, and where the modem still
// shows a carrier, it gets the escape (+++ between guard times) and ATH0.
#pragma once

#include <functional>
#include <string>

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

    static constexpr long kDtrLowMs = 1000;
    static constexpr long kGuardMs = 1200;  // longer than the modems' usual escape guard (S12=50: 1 s)

    // pause waits so many milliseconds.
    static void Run(Lines& lines, const std::function<void(long)>& pause);
    // Opens device again and hangs its modem up, in real time: the
    // supervisor, a small program of its own, runs no clock of the program.
    static void On(const std::string& device);
};

}  // namespace ras
