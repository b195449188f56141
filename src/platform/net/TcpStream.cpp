/*
 * Runs one non-blocking socket, turning each would-block answer into a poll that ends at the
 * caller's deadline. Open comes first, as Connect refuses without a socket; Connect then tries the
 * resolved addresses in turn through ConnectTo and sets m_connected, which SendAll and Receive
 * demand. Those two make the system call first and enter WaitFor only when it would block. A
 * failure leaves its reason in m_error, which Open, Connect, SendAll and Receive clear on entry.
 */
#include "platform/net/TcpStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

namespace net {
namespace {

int OpenSocket(int family) {
    return ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
}

// Milliseconds left until the deadline for poll: -1 waits without limit.
int PollTimeout(Deadline deadline) {
    if (deadline == Forever()) return -1;
    // Rounded up, so 0.3 ms left polls for 1 ms instead of spinning on 0. A deadline already past
    // gives 0, one look without waiting; a wait too long for an int is cut to INT_MAX and WaitFor
    // goes round again.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
}

Error FromErrno(int e) {
    switch (e) {
        case ECONNREFUSED:
            return Error::Refused;
        case ETIMEDOUT:
            return Error::TimedOut;
        case ECONNRESET:
        case EPIPE:
            return Error::Reset;
        default:
            return Error::Failed;
    }
}

}  // namespace

TcpStream::~TcpStream() {
    Close();
}

bool TcpStream::Fail(Error error) {
    m_error = error;
    return false;
}

bool TcpStream::Open() {
    m_error = Error::None;
    return Reopen(AF_INET);
}

bool TcpStream::Reopen(int family) {
    Close();
    m_fd = OpenSocket(family);
    if (m_fd < 0) return Fail(Error::NoSocket);
    m_family = family;
    m_fresh = true;
    return true;
}

bool TcpStream::WaitFor(short events, Deadline deadline) {
    for (;;) {
        pollfd p{m_fd, events, 0};
        int n = ::poll(&p, 1, PollTimeout(deadline));
        if (n > 0) return true;  // errors and hang-ups show in the call that follows
        if (n == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return Fail(Error::TimedOut);
            continue;  // poll rounds down at the edge; wait out the rest
        }
        if (errno != EINTR) return Fail(Error::Failed);
    }
}

bool TcpStream::ConnectTo(const void* address, unsigned length, int family, Deadline deadline) {
    if (m_fd < 0 || m_family != family || !m_fresh) {
        if (!Reopen(family)) return false;
    }
    // Cleared before the attempt, so that the next address makes ConnectTo open a new socket,
    // whatever becomes of this one.
    m_fresh = false;
    if (::connect(m_fd, static_cast<const sockaddr*>(address), length) == 0) return true;
    // An interrupted connect goes on in the background like one in progress, so both wait for the
    // socket to become writable.
    if (errno != EINPROGRESS && errno != EINTR) return Fail(FromErrno(errno));
    if (!WaitFor(POLLOUT, deadline)) return false;
    int err = 0;
    socklen_t len = sizeof err;
    // The poll also wakes for a failed attempt: after a refusal SO_ERROR holds ECONNREFUSED, which
    // becomes Error::Refused.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return Fail(Error::Failed);
    if (err != 0) return Fail(FromErrno(err));
    return true;
}

bool TcpStream::Connect(const std::string& host, unsigned port, Deadline deadline) {
    m_error = Error::None;
    if (m_fd < 0) return Fail(Error::NoSocket);
    // A zero byte inside host would end the name early at c_str() and look up a different one.
    if (m_connected || host.empty() || host.find('\0') != std::string::npos || port == 0 || port > 65535) {
        return Fail(Error::Failed);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;  // every family: one this host lacks just fails its attempt
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0 || !found) return Fail(Error::NotFound);
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (ConnectTo(a->ai_addr, a->ai_addrlen, a->ai_family, deadline)) {
            int on = 1;  // commands are single short lines: send each at once
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            m_connected = true;
            m_port = port;
            m_error = Error::None;
            return true;
        }
        if (m_error == Error::TimedOut) break;  // the limit covers every address together
    }
    // m_error is still that of the last attempt made.
    return false;
}

bool TcpStream::SendAll(const char* data, std::size_t size, Deadline deadline) {
    m_error = Error::None;
    if (!m_connected) return Fail(Error::NoSocket);
    while (size > 0) {
        // May take only a part: with 10 bytes to send and 4 taken, data moves on by 4 and the next
        // round offers the other 6. MSG_NOSIGNAL turns a closed peer into EPIPE, reported as
        // Reset.
        ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(POLLOUT, deadline)) return false;
            continue;
        }
        return Fail(n < 0 ? FromErrno(errno) : Error::Failed);
    }
    return true;
}

long TcpStream::Receive(char* buffer, std::size_t size, Deadline deadline) {
    m_error = Error::None;
    if (!m_connected) {
        Fail(Error::NoSocket);
        return -1;
    }
    // This 0 leaves m_error at None; the 0 for a peer's close sets Closed.
    if (size == 0) return 0;
    for (;;) {
        // Read before any wait, so bytes that are already there are returned even when the
        // deadline has passed.
        ssize_t n = ::recv(m_fd, buffer, size, 0);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) {
            m_error = Error::Closed;
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail(FromErrno(errno));
            return -1;
        }
        if (!WaitFor(POLLIN, deadline)) return -1;
    }
}

// Leaves m_error alone, so the reason of an earlier failure can still be read afterwards.
void TcpStream::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_connected = false;
    m_fresh = false;
}

}  // namespace net
