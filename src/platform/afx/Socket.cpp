/*
 * Carries a blocking socket's calls over net streams: Create opens the TCP stream, Connect joins
 * it to a peer, and StartTls may then lay a TLS stream over it. Sending and receiving pick their
 * stream through Io, so callers use the same calls with or without TLS. Each outcome is turned
 * into a WSA code, which GetLastError returns until the next call that records one.
 */
#include "platform/afx/Socket.h"

#include <iterator>

#include "platform/net/TcpStream.h"
#include "platform/net/TlsStream.h"

namespace {

// GetLastError's code for each reason a stream gives, in net::Error's order.
constexpr int kErrorCodes[] = {0,          WSAENOTSOCK,   WSAHOST_NOT_FOUND, WSAECONNREFUSED, WSAETIMEDOUT,
                               WSAEDISCON, WSAECONNRESET, WSAECONNABORTED};
// A reason added before Failed without a code in the table stops the build here, instead of
// shifting the codes or reading past the end.
static_assert(std::size(kErrorCodes) == static_cast<size_t>(net::Error::Failed) + 1);

int ErrorCode(net::Error error) {
    return kErrorCodes[static_cast<size_t>(error)];
}

}  // namespace

CSocket::CSocket() = default;

CSocket::~CSocket() {
    Close();
}

CSocket::Deadline CSocket::DeadlineAfter(DWORD ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

net::Stream* CSocket::Io() const {
    // Chosen as soon as m_tls is set, even after a failed handshake, so later bytes do not fall
    // back to plain TCP.
    if (m_tls) return m_tls.get();
    return m_tcp.get();
}

BOOL CSocket::StartTls(LPCSTR host, Deadline deadline) {
    if (!m_tcp || !m_tcp->IsConnected() || m_tls || !host) {
        m_tlsFailure = "no connection to start TLS on";
        m_lastError = WSAENOTSOCK;
        return FALSE;
    }
    m_tls = std::make_unique<net::TlsStream>(*m_tcp);
    if (m_tls->Handshake(host, deadline)) {
        m_tlsFailure.clear();
        m_lastError = 0;
        return TRUE;
    }
    m_tlsFailure = m_tls->failure();
    m_lastError = ErrorCode(m_tls->error());
    m_tcp->Close();  // half a handshake: nothing more can be said on it
    return FALSE;
}

BOOL CSocket::IsEncrypted() const {
    return m_tls && m_tls->IsOpen() ? TRUE : FALSE;
}

BOOL CSocket::Create() {
    // Held aside until it has opened, so a failed Create leaves the current stream in place.
    auto tcp = std::make_unique<net::TcpStream>();
    if (!tcp->Open()) {
        m_lastError = ErrorCode(tcp->error());
        return FALSE;
    }
    m_tcp = std::move(tcp);
    m_lastError = 0;
    return TRUE;
}

BOOL CSocket::Connect(LPCSTR hostAddress, UINT port) {
    if (!m_tcp || !m_tcp->IsOpen() || !hostAddress) {
        m_lastError = WSAENOTSOCK;
        return FALSE;
    }
    BOOL ok = m_tcp->Connect(hostAddress, port, DeadlineAfter(m_connectLimitMs)) ? TRUE : FALSE;
    m_lastError = ErrorCode(m_tcp->error());
    return ok;
}

int CSocket::Result(long n) {
    // Reads the reason of the stream call just made, so it must run after it. A Receive of 0
    // passes through as 0, not as SOCKET_ERROR.
    m_lastError = Io() ? ErrorCode(Io()->error()) : WSAENOTSOCK;
    return n < 0 ? SOCKET_ERROR : static_cast<int>(n);
}

int CSocket::Send(const void* buffer, int len, int) {
    return Send(buffer, len, net::Forever());
}

int CSocket::Send(const void* buffer, int len, Deadline deadline) {
    if (!Io() || len < 0) return Result(-1);
    bool ok = Io()->SendAll(static_cast<const char*>(buffer), static_cast<std::size_t>(len), deadline);
    return Result(ok ? len : -1);
}

int CSocket::Receive(void* buffer, int len, int) {
    return Receive(buffer, len, net::Forever());
}

int CSocket::Receive(void* buffer, int len, Deadline deadline) {
    if (!Io() || len < 0) return Result(-1);
    return Result(Io()->Receive(static_cast<char*>(buffer), static_cast<std::size_t>(len), deadline));
}

void CSocket::Close() {
    // TLS first, while the connection it runs over is still open.
    if (m_tls) m_tls->Close();
    if (m_tcp) m_tcp->Close();
}

BOOL CSocket::IsConnected() const {
    return m_tcp && m_tcp->IsConnected() ? TRUE : FALSE;
}
