// TLS over a connected TCP stream. The records travel through the TCP
// stream's own calls (memory buffers in between), so the TCP deadlines hold
// for the handshake and every read and write, and a closed peer raises no
// SIGPIPE. The server's certificate is always verified against the system's
// store (SSL_CERT_FILE and SSL_CERT_DIR name another) and the host name or
// address; nothing turns that off. Every stream shares the process's
// context (TlsContext.h) and resumes a session its server gave before.
#pragma once

#include <memory>
#include <string>

#include "platform/net/Stream.h"

struct ssl_st;
struct bio_st;

namespace net {

class TcpStream;
class TlsContext;

class TlsStream : public Stream {
  public:
    explicit TlsStream(TcpStream& tcp);
    ~TlsStream() override;
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Runs the handshake as the client of host (a name or an address) before
    // the deadline; false with the reason in failure().
    bool Handshake(const std::string& host, Deadline deadline);
    const std::string& failure() const { return m_failure; }
    // Whether the handshake resumed a session instead of verifying again.
    bool Resumed() const;

    bool SendAll(const char* data, std::size_t size, Deadline deadline) override;
    long Receive(char* buffer, std::size_t size, Deadline deadline) override;
    void Close() override;
    bool IsOpen() const override;
    Error error() const override { return m_error; }

  private:
    bool Fail(Error error, std::string reason);
    // Hands every record OpenSSL has written to the TCP stream.
    bool Flush(Deadline deadline);
    // Waits for bytes from the TCP stream and gives them to OpenSSL: the
    // count, 0 when the peer closed, -1 on failure or time-out.
    long Fill(Deadline deadline);

    TcpStream& m_tcp;
    std::shared_ptr<TlsContext> m_context;  // outlives m_ssl
    std::string m_peer;                     // the host and port sessions are kept by
    ssl_st* m_ssl = nullptr;
    bio_st* m_in = nullptr;   // owned by m_ssl
    bio_st* m_out = nullptr;  // owned by m_ssl
    bool m_ready = false;
    Error m_error = Error::None;
    std::string m_failure;
};

}  // namespace net
