/*
 * Runs OpenSSL over two memory buffers, so that the socket is touched only through m_tcp and its
 * deadlines. OpenSSL reads what Fill put into m_in and writes to m_out, which Flush empties into
 * m_tcp. Handshake must succeed before SendAll or Receive will work, and it can get past its first
 * check only until m_ssl is made, so a new attempt needs a new object. m_tcp is held by reference
 * and must outlive the stream.
 */
#include "platform/net/TlsStream.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "platform/net/TcpStream.h"
#include "platform/net/TlsContext.h"

namespace net {
namespace {

constexpr std::size_t kChunk = 16384;  // the largest TLS record

bool IsAddress(const std::string& host) {
    // Sixteen bytes hold an IPv6 address, the larger of the two. A short form such as 127.1 is not
    // accepted by inet_pton and counts as a name.
    unsigned char buffer[16];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string LastSslError() {
    unsigned long e = ERR_get_error();
    // The first entry is the one reported; the others are dropped so that a later call on this
    // thread does not find them.
    ERR_clear_error();
    if (e == 0) return "the TLS handshake failed";
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return std::string("the TLS handshake failed (") + text + ")";
}

std::string TcpReason(Error error) {
    switch (error) {
        case Error::TimedOut:
            return "the server did not finish the TLS handshake in time";
        case Error::Closed:
            return "the server closed the connection during the TLS handshake";
        default:
            return "the connection failed during the TLS handshake";
    }
}

}  // namespace

TlsStream::TlsStream(TcpStream& tcp) : m_tcp(tcp) {}

TlsStream::~TlsStream() {
    // Frees m_in and m_out too, which belong to m_ssl since SSL_set_bio. m_context is released
    // only after this, so the callbacks still have their context.
    if (m_ssl) SSL_free(m_ssl);
}

bool TlsStream::Fail(Error error, std::string reason) {
    m_error = error;
    // An empty reason keeps the earlier text: sending and receiving set only the error code, while
    // Handshake words its failures.
    if (!reason.empty()) m_failure = std::move(reason);
    return false;
}

bool TlsStream::Resumed() const {
    return m_ready && SSL_session_reused(m_ssl) == 1;
}

bool TlsStream::IsOpen() const {
    return m_ready && m_tcp.IsOpen();
}

void TlsStream::Close() {
    // A close_notify, as far as the socket takes it at once: a session ended
    // so stays resumable (OpenSSL drops a session whose connection just
    // stopped).
    if (m_ready && m_tcp.IsOpen() && SSL_shutdown(m_ssl) >= 0) Flush(std::chrono::steady_clock::now());
    ERR_clear_error();
    m_ready = false;
    m_tcp.Close();
}

bool TlsStream::Flush(Deadline deadline) {
    char chunk[kChunk];
    while (BIO_ctrl_pending(m_out) > 0) {
        // Sent in pieces: 40000 waiting bytes go out as 16384, 16384 and 7232.
        int n = BIO_read(m_out, chunk, sizeof chunk);
        if (n <= 0) break;
        if (!m_tcp.SendAll(chunk, static_cast<std::size_t>(n), deadline)) return Fail(m_tcp.error(), "");
    }
    return true;
}

// Makes one receive and passes its result on: a count, 0 for a closed peer or -1. It leaves
// m_error to the caller.
long TlsStream::Fill(Deadline deadline) {
    char chunk[kChunk];
    long n = m_tcp.Receive(chunk, sizeof chunk, deadline);
    if (n > 0) BIO_write(m_in, chunk, static_cast<int>(n));
    return n;
}

bool TlsStream::Handshake(const std::string& host, Deadline deadline) {
    m_error = Error::None;
    m_failure.clear();
    if (m_ssl || !m_tcp.IsConnected()) return Fail(Error::Failed, "no connection to start TLS on");
    std::string failure;
    m_context = TlsContext::Current(failure);
    if (!m_context) return Fail(Error::Failed, failure);
    m_ssl = SSL_new(m_context->get());
    m_in = BIO_new(BIO_s_mem());
    m_out = BIO_new(BIO_s_mem());
    if (!m_ssl || !m_in || !m_out) {
        // The BIOs are not yet attached to m_ssl, so freeing it would not free them.
        if (m_in) BIO_free(m_in);
        if (m_out) BIO_free(m_out);
        m_in = m_out = nullptr;
        return Fail(Error::Failed, LastSslError());
    }
    BIO_set_mem_eof_return(m_in, -1);  // no bytes yet means "wait", not the end
    SSL_set_bio(m_ssl, m_in, m_out);
    // An address is checked against the certificate's addresses; only a
    // name is sent as the server name.
    bool named = IsAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), host.c_str()) == 1
                                 : SSL_set1_host(m_ssl, host.c_str()) == 1 &&
                                       SSL_set_tlsext_host_name(m_ssl, host.c_str()) == 1;
    // An empty name has to be refused here, because SSL_set1_host accepts it and then checks no
    // name at all.
    if (host.empty() || !named)
        return Fail(Error::Failed, "the server name cannot be checked against a certificate");
    // A session is resumed only with the name it was verified for.
    m_peer = host + " " + std::to_string(m_tcp.port());
    m_context->Resume(m_ssl, m_peer);
    for (;;) {
        // Each round lets OpenSSL go as far as its input allows, sends what it produced, then
        // waits for more. Sending comes first: the server answers nothing until it has the
        // client's message.
        int rc = SSL_connect(m_ssl);
        // Asked before Flush, as the answer depends on the state right after the call.
        int err = rc == 1 ? SSL_ERROR_NONE : SSL_get_error(m_ssl, rc);
        // Alerts included: a server refused is told why.
        bool sent = Flush(deadline);
        if (rc == 1) {
            // The client's last message may still be in m_out when SSL_connect reports success, so
            // the stream is ready only once that is sent.
            if (!sent) return Fail(m_error, TcpReason(m_error));
            m_ready = true;
            return true;
        }
        if (err == SSL_ERROR_WANT_READ && sent) {
            long n = Fill(deadline);
            if (n > 0) continue;
            Error why = n == 0 ? Error::Closed : m_tcp.error();
            return Fail(why, TcpReason(why));
        }
        // Looked at before the sending error, so a refused certificate is named as the cause even
        // if the alert could not be delivered.
        long verified = SSL_get_verify_result(m_ssl);
        if (verified != X509_V_OK) {
            ERR_clear_error();
            return Fail(Error::Failed, std::string("the server's certificate was not accepted (") +
                                           X509_verify_cert_error_string(verified) + ")");
        }
        if (!sent) return Fail(m_error, TcpReason(m_error));
        return Fail(Error::Failed, LastSslError());
    }
}

bool TlsStream::SendAll(const char* data, std::size_t size, Deadline deadline) {
    m_error = Error::None;
    if (!m_ready) return Fail(Error::NoSocket, "");
    std::size_t written = 0;
    // Writes into memory and so never waits for the socket; the deadline applies to Flush alone.
    if (size > 0 && SSL_write_ex(m_ssl, data, size, &written) != 1) {
        ERR_clear_error();
        return Fail(Error::Failed, "");
    }
    return Flush(deadline);
}

long TlsStream::Receive(char* buffer, std::size_t size, Deadline deadline) {
    m_error = Error::None;
    if (!m_ready) {
        Fail(Error::NoSocket, "");
        return -1;
    }
    if (size == 0) return 0;
    for (;;) {
        // What OpenSSL holds already (several replies in one record) comes
        // before any wait on the socket.
        std::size_t got = 0;
        int rc = SSL_read_ex(m_ssl, buffer, size, &got);
        if (rc == 1) return static_cast<long>(got);
        int err = SSL_get_error(m_ssl, rc);
        // The peer ended the session with a close_notify. A plain end of the TCP stream, further
        // down, is reported as Closed as well.
        if (err == SSL_ERROR_ZERO_RETURN) {
            m_error = Error::Closed;
            return 0;
        }
        if (err != SSL_ERROR_WANT_READ) {
            ERR_clear_error();
            Fail(Error::Failed, "");
            return -1;
        }
        // Reading can make OpenSSL produce records of its own, such as the answer to a key update,
        // which must go out before waiting for the peer.
        if (!Flush(deadline)) return -1;
        // May bring only part of a record; SSL_read_ex then asks for more and the loop goes round
        // under the same deadline.
        long n = Fill(deadline);
        if (n == 0) {
            m_error = Error::Closed;
            return 0;
        }
        if (n < 0) {
            m_error = m_tcp.error();
            return -1;
        }
    }
}

}  // namespace net
