/*
 * Puts a modem back on-hook after pppd has ended. AfterPppd first gets the device's locks into
 * this process's name, then opens the device and passes it to Run, which works on DTR and, if need
 * be, the modem's command mode. Opening and waiting come in as functions, so the sequence itself
 * touches neither a real device nor a real clock.
 */
#include "platform/ras/ModemHangUp.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/ras/UucpLock.h"

namespace ras {

namespace {

class DeviceLines : public ModemHangUp::Lines {
  public:
    explicit DeviceLines(int fd) : m_fd(fd) {}
    ~DeviceLines() override { close(m_fd); }
    bool SetDtr(bool on) override {
        int bits = TIOCM_DTR;
        return ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    }
    bool Carrier() override {
        int bits = 0;
        return ioctl(m_fd, TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR);
    }
    void Send(const std::string& text) override {
        // The modem takes a few bytes at once; one that takes nothing is
        // past helping here.
        (void)!write(m_fd, text.data(), text.size());
    }

  private:
    int m_fd;
};

}  // namespace

void ModemHangUp::Run(Lines& lines, const Pause& pause) {
    if (!lines.SetDtr(false)) return;
    pause(kDtrLowMs);
    lines.SetDtr(true);
    if (!lines.Carrier()) return;
    // The modem takes +++ as an escape only with silence on both sides; without these pauses it
    // would pass as data.
    pause(kGuardMs);
    lines.Send("+++");
    pause(kGuardMs);
    lines.Send("ATH0\r");
}

void ModemHangUp::AfterPppd(const std::string& device, const std::vector<std::string>& locks, pid_t pppd,
                            const Opener& open, const Pause& pause) {
    std::vector<std::string> ours;
    bool held = true;
    for (const auto& lock : locks) {
        const bool taken = UucpLock::Read(lock) == pppd ? UucpLock::Replace(lock, getpid())
                                                        : UucpLock::Take(lock) == UucpLock::Taken::yes;
        if (taken) ours.push_back(lock);
        held = held && taken;
    }
    // One lock missed and the device is not opened, yet those gained are still removed below. The
    // lines close before that, at the end of this statement.
    if (held)
        if (auto lines = open(device)) Run(*lines, pause);
    for (const auto& lock : ours) UucpLock::Remove(lock, getpid());
}

std::unique_ptr<ModemHangUp::Lines> ModemHangUp::OpenDevice(const std::string& device) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<DeviceLines>(fd);
}

void ModemHangUp::Sleep(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep writes the time left back into t, so a signal does not restart the wait.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

}  // namespace ras
