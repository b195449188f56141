#include "platform/ras/ServiceProgress.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

namespace ras {

bool Service::Progress::Reach(RASCONNSTATE state) {
    // A line's own process may have marked the link up already; the record
    // never goes back from there, so no listing meets it in between.
    if (!Update([state](CallRecord& r) {
            if (r.state != RASCS_Connected) r.state = state;
        }))
        return false;
    m_call.reached = state;
    m_call.notify(m_call.handle, WM_RASDIALEVENT, state, 0, 0);
    {
        std::lock_guard lock(m_service.m_mutex);
        if (m_call.over || m_service.m_shutdown) return false;
    }
    // The port opens once the entry's previous call has let it go.
    if (state != RASCS_OpenPort || !m_call.awaitPort) return true;
    if (!m_service.AwaitPort(m_call, m_activity)) return false;
    m_cursor = std::max(m_cursor, clk::Get().Now());  // later waits count from here
    return true;
}

bool Service::Progress::Wait(clk::Ms delay) {
    const clk::Ms due = m_cursor += delay;
    for (;;) {
        const clk::Ms left = due - clk::Get().Now();
        if (left > 0 &&
            !m_service.WaitUntil(m_call, clk::Get().Now() + std::min(left, kLookInterval), m_activity))
            return false;
        // A hang-up by another process shows only in the state folder.
        if (!Update(nullptr)) return false;
        // Only the clock says the delay is over: a wait also ends early
        // when the call is told of a change (a port released meanwhile).
        if (clk::Get().Now() >= due) return true;
    }
}

void Service::Progress::Keep(const std::string& key, const std::string& value) {
    Update([&](CallRecord& r) { r.kept[key] = value; });
}

CallProgress::Io Service::Progress::WaitIo(int fd, short events, clk::Ms limit) {
    const clk::Ms due = clk::Get().Now() + (limit < 0 ? kLongWait : limit);
    for (;;) {
        bool readable = false;
        const clk::Ms until = std::min(due, clk::Get().Now() + kLookInterval);
        if (!m_service.WaitUntil(m_call, until, m_activity, fd, &readable, events)) return Io::over;
        if (readable) return Io::ready;
        // As in Wait: a hang-up by another process shows only in the state folder.
        if (!Update(nullptr)) return Io::over;
        if (clk::Get().Now() >= due) return Io::timedOut;
    }
}

bool Service::Progress::WaitRecord(const std::function<bool(const CallRecord&)>& done) {
    const bool watching = m_service.WatchFolder();
    {
        std::lock_guard lock(m_service.m_mutex);
        m_call.watched = true;
    }
    for (;;) {
        {
            StateFolder::Lock lock(m_service.m_folder);
            auto record = m_service.m_folder.ReadCall(m_call.handle);
            if (!record || record->releasing) break;
            if (done(*record)) return true;
        }
        const clk::Ms now = clk::Get().Now();
        if (!m_service.WaitUntil(m_call, now + (watching ? kLongWait : kLookInterval), m_activity)) break;
    }
    std::lock_guard lock(m_service.m_mutex);
    m_call.over = true;
    return false;
}

bool Service::Progress::Update(const std::function<void(CallRecord&)>& change) {
    {
        StateFolder::Lock lock(m_service.m_folder);
        auto record = m_service.m_folder.ReadCall(m_call.handle);
        if (record && !record->releasing) {
            // A state the line's own process has passed already changes nothing.
            if (change) m_service.m_folder.ChangeCall(*record, change);
            return true;
        }
    }
    std::lock_guard lock(m_service.m_mutex);
    m_call.over = true;
    return false;
}

bool Service::WaitUntil(LocalCall& call, clk::Ms due, clk::Activity& activity, int fd, bool* readable,
                        short events) {
    auto wait = std::make_shared<clk::Wait>();
    {
        std::lock_guard lock(m_mutex);
        if (call.over || m_shutdown) return false;
        if (std::exchange(call.changed, false)) return true;
        call.wait = wait;
    }
    if (fd < 0) {
        wait->Until(due, activity);
    } else {
        // The device or pipe is real I/O: a thread of its own wakes the wait.
        const int stop = eventfd(0, EFD_CLOEXEC);
        std::thread poller([&] {
            pollfd fds[2] = {{fd, events, 0}, {stop, POLLIN, 0}};
            while (poll(fds, 2, -1) < 0 && errno == EINTR) {
            }
            if (fds[0].revents != 0 && fds[1].revents == 0) {
                *readable = true;
                wait->Wake();
            }
        });
        wait->Until(due, activity);
        const eventfd_t one = 1;
        while (write(stop, &one, sizeof one) < 0 && errno == EINTR) {
        }
        poller.join();
        close(stop);
    }
    std::lock_guard lock(m_mutex);
    call.wait.reset();
    call.changed = false;  // the caller looks next
    return !call.over && !m_shutdown;
}

bool Service::AwaitPort(LocalCall& call, clk::Activity& activity) {
    const clk::Ms until = clk::Get().Now() + kPortWait;
    for (;;) {
        {
            StateFolder::Lock lock(m_folder);
            auto own = m_folder.ReadCall(call.handle);
            if (!own || own->releasing) {
                std::lock_guard guard(m_mutex);
                call.over = true;
                return false;
            }
            const auto live = Live();
            if (std::none_of(live.begin(), live.end(), [&](const CallRecord& r) {
                    return r.entry == own->entry && r.handle != call.handle;
                }))
                return true;
        }
        const clk::Ms now = clk::Get().Now();
        if (now >= until) {
            std::lock_guard lock(m_mutex);
            call.refused = ERROR_PORT_NOT_AVAILABLE;
            return false;
        }
        if (!WaitUntil(call, std::min(until, now + kPortLook), activity)) return false;
    }
}

}  // namespace ras
