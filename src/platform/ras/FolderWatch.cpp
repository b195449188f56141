#include "platform/ras/FolderWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ras/StateFolder.h"

namespace ras {

FolderWatch::~FolderWatch() {
    if (m_notify >= 0) close(m_notify);
    if (m_stop >= 0) close(m_stop);
}

bool FolderWatch::Start(const std::string& folder, std::string* error) {
    m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A record renamed into place or removed. Records are never written in
    // place, so closes are not watched: every look at the folder closes its
    // lock file, which would wake this thread for nothing.
    const uint32_t events = IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
    if (m_notify >= 0 && m_stop >= 0 && inotify_add_watch(m_notify, folder.c_str(), events) >= 0) return true;
    *error = "cannot watch " + folder + ": " + std::strerror(errno);
    if (m_notify >= 0) close(m_notify);
    if (m_stop >= 0) close(m_stop);
    m_notify = m_stop = -1;
    return false;
}

void FolderWatch::Run(const std::function<void(HRASCONN)>& changed) {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd fds[2] = {{m_notify, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "quorline: the line's state is no longer watched: %s\n",
                         std::strerror(errno));
            return;
        }
        if (fds[1].revents) return;
        const ssize_t n = read(m_notify, buffer, sizeof buffer);
        if (n <= 0) continue;  // EAGAIN or EINTR: poll again
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            HRASCONN handle = 0;
            if (event->mask & IN_Q_OVERFLOW) {
                changed(0);  // events were lost: every call looks again
            } else if (event->len > 0 && StateFolder::IsCallName(event->name, &handle)) {
                changed(handle);
            }
        }
    }
}

void FolderWatch::Stop() {
    if (m_stop < 0) return;
    const eventfd_t one = 1;
    while (write(m_stop, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

}  // namespace ras
