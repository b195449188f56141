// The floor for reading a mailbox's headers: a bare client on plain POSIX
// sockets that logs in, asks STAT and sends "TOP n 20" for every message
// pipelined (as many in flight as our client keeps), reading each reply only
// to its end line and parsing nothing, then QUIT. Built as bench_bare_pop3_tls
// (QL_FLOOR_TLS) it speaks TLS, from the first byte or after STLS, with one
// context that looks certificates up by hash in the trust store's folder
// (SSL_CERT_DIR, else the system's) and verifies the server's address; the
// plain floor does not even load OpenSSL.
// Usage: bench_bare_pop3_pipeline HOST PORT USER
//        bench_bare_pop3_tls HOST PORT USER pop3s|stls
//        (the password in QL_BENCH_PASSWORD)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#ifdef QL_FLOOR_TLS
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#endif
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWindow = 64;

int g_fd = -1;
#ifdef QL_FLOOR_TLS
SSL* g_ssl = nullptr;
#endif
std::string g_in;
size_t g_at = 0;

bool Line(std::string& line) {
    for (;;) {
        size_t lf = g_in.find('\n', g_at);
        if (lf != std::string::npos) {
            line.assign(g_in, g_at, lf - g_at);
            g_at = lf + 1;
            if (g_at > 65536) {
                g_in.erase(0, g_at);
                g_at = 0;
            }
            return true;
        }
        char buffer[65536];
#ifdef QL_FLOOR_TLS
        ssize_t n = g_ssl ? SSL_read(g_ssl, buffer, sizeof buffer) : ::recv(g_fd, buffer, sizeof buffer, 0);
#else
        ssize_t n = ::recv(g_fd, buffer, sizeof buffer, 0);
#endif
        if (n <= 0) return false;
        g_in.append(buffer, static_cast<size_t>(n));
    }
}

bool Send(const std::string& text) {
#ifdef QL_FLOOR_TLS
    if (g_ssl)
        return SSL_write(g_ssl, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
#endif
    return ::send(g_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

#ifdef QL_FLOOR_TLS
bool StartTls(const char* address) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    const char* folder = std::getenv(X509_get_default_cert_dir_env());
    if (!ctx || SSL_CTX_load_verify_dir(ctx, folder ? folder : X509_get_default_cert_dir()) != 1)
        return false;
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    g_ssl = SSL_new(ctx);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(g_ssl), address);
    SSL_set_fd(g_ssl, g_fd);
    return SSL_connect(g_ssl) == 1;
}
#else
bool StartTls(const char*) {
    return false;
}
#endif

bool Ok() {
    std::string line;
    return Line(line) && line.compare(0, 3, "+OK") == 0;
}

bool ReadTop() {
    if (!Ok()) return false;
    std::string line;
    while (Line(line)) {
        if (line == "." || line == ".\r") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const char* password = std::getenv("QL_BENCH_PASSWORD");
    const std::string mode = argc == 5 ? argv[4] : "plain";
#ifdef QL_FLOOR_TLS
    const bool known = mode == "pop3s" || mode == "stls";
#else
    const bool known = mode == "plain";
#endif
    if (argc < 4 || argc > 5 || !password || !known) {
        std::fprintf(stderr, "usage: QL_BENCH_PASSWORD=... %s HOST PORT USER [MODE]\n", argv[0]);
        return 2;
    }
    g_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[2])));
    ::inet_pton(AF_INET, argv[1], &a.sin_addr);
    int on = 1;
    ::setsockopt(g_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(g_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 1;
    if (mode == "pop3s" && !StartTls(argv[1])) return 1;
    if (!Ok()) return 1;
    if (mode == "stls" && (!Send("STLS\r\n") || !Ok() || !StartTls(argv[1]))) return 1;
    if (!Send(std::string("USER ") + argv[3] + "\r\n") || !Ok()) return 1;
    if (!Send(std::string("PASS ") + password + "\r\n") || !Ok()) return 1;
    std::string line;
    if (!Send("STAT\r\n") || !Line(line) || line.compare(0, 4, "+OK ") != 0) return 1;
    const int count = std::atoi(line.c_str() + 4);
    int sent = 0, read = 0;
    while (read < count) {
        std::string batch;
        while (sent < count && sent - read < kWindow) batch += "TOP " + std::to_string(++sent) + " 20\r\n";
        if (!batch.empty() && !Send(batch)) return 1;
        // Read half the window before topping it up, as our client does.
        for (int stop = std::min(count, read + kWindow / 2); read < stop; ++read) {
            if (!ReadTop()) return 1;
        }
    }
    if (!Send("QUIT\r\n") || !Ok()) return 1;
    std::printf("messages %d\n", count);
    return 0;
}
