// CSocket: a blocking TCP stream socket with the framework's calls. Connect
// keeps to a real-time limit, and beside the framework's Receive, which waits
// as long as it takes, there are calls that wait only until a deadline.
// Socket limits are real time, never the program's clock: the peer is real.
#pragma once

#include <memory>

#include "platform/net/Stream.h"
#include "platform/win/WinTypes.h"

#include "platform/afx/String.h"

namespace net {
class TcpStream;
class TlsStream;
}  // namespace net

constexpr int SOCKET_ERROR = -1;

// GetLastError codes, the platform's values.
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEDISCON = 10101;
constexpr int WSAHOST_NOT_FOUND = 11001;

class CSocket {
  public:
    using Deadline = net::Deadline;
    static constexpr DWORD kConnectTimeLimitMs = 30000;

    CSocket();
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Makes an unconnected stream socket; FALSE when the system has none.
    BOOL Create();
    // Resolves the host (a name, a dotted or an IPv6 address) and connects
    // within the connect time limit; FALSE on failure.
    BOOL Connect(LPCSTR hostAddress, UINT port);
    void SetConnectTimeLimit(DWORD ms) { m_connectLimitMs = ms; }
    // Starts TLS on the connected socket, verifying the server's certificate
    // for host; from then on every byte sent and received is encrypted.
    // FALSE, with the reason in GetTlsFailure, when the handshake or the
    // verification fails (the socket is then of no further use).
    BOOL StartTls(LPCSTR host, Deadline deadline);
    const CString& GetTlsFailure() const { return m_tlsFailure; }
    BOOL IsEncrypted() const;

    // Sends all len bytes: returns len, or SOCKET_ERROR. Flags are not used.
    int Send(const void* buffer, int len, int flags = 0);
    int Send(const void* buffer, int len, Deadline deadline);
    // Waits for bytes and returns how many arrived (at most len), 0 when the
    // peer has closed the connection, SOCKET_ERROR on failure. The first form
    // waits without limit; the second fails with WSAETIMEDOUT at the deadline.
    int Receive(void* buffer, int len, int flags = 0);
    int Receive(void* buffer, int len, Deadline deadline);
    void Close();

    BOOL IsConnected() const;
    int GetLastError() const { return m_lastError; }

    static Deadline DeadlineAfter(DWORD ms);

  private:
    // The stream that carries the bytes: the TLS layer once started, else
    // the TCP connection itself.
    net::Stream* Io() const;
    int Result(long n);

    std::unique_ptr<net::TcpStream> m_tcp;
    std::unique_ptr<net::TlsStream> m_tls;  // over m_tcp, so it goes first
    CString m_tlsFailure;
    DWORD m_connectLimitMs = kConnectTimeLimitMs;
    int m_lastError = 0;
};
