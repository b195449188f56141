// A TCP connection over a POSIX socket. The socket is non-blocking inside;
// every wait is a poll against a deadline, so connect, send and receive each
// keep to a real-time limit, and a closed peer raises no SIGPIPE.
#pragma once

#include <string>

#include "platform/net/Stream.h"

namespace net {

class TcpStream : public Stream {
  public:
    TcpStream() = default;
    ~TcpStream() override;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Makes an unconnected IPv4 stream socket; false when the system has
    // none to give (no descriptors left, say).
    bool Open();
    // Resolves host (a name, a dotted or an IPv6 address) and connects to the
    // first of its addresses that answers before the deadline. An address of
    // another family, or one tried after a failed attempt, gets a fresh socket.
    bool Connect(const std::string& host, unsigned port, Deadline deadline);

    bool SendAll(const char* data, std::size_t size, Deadline deadline) override;
    long Receive(char* buffer, std::size_t size, Deadline deadline) override;
    void Close() override;
    bool IsOpen() const override { return m_fd >= 0; }
    Error error() const override { return m_error; }
    bool IsConnected() const { return m_connected; }
    // The port connected to; 0 before a connection.
    unsigned port() const { return m_port; }

  private:
    bool Fail(Error error);
    bool Reopen(int family);
    // Waits for events on the socket until the deadline; false on time-out
    // or failure (m_error set).
    bool WaitFor(short events, Deadline deadline);
    bool ConnectTo(const void* address, unsigned length, int family, Deadline deadline);

    int m_fd = -1;
    int m_family = 0;
    bool m_fresh = false;  // opened and never used for a connection attempt
    bool m_connected = false;
    unsigned m_port = 0;
    Error m_error = Error::None;
};

}  // namespace net
