// The process's one TLS context: made once while the trust store is
// unchanged, made again when its files change (dropping the sessions kept
// with it), reading the whole store only when the hashed folder lacks the
// issuer, and resuming the sessions a server gives. The server is a small
// one of the test's own that keeps its session tickets across connections.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "TestCertificates.h"
#include "platform/net/TcpStream.h"
#include "platform/net/TlsContext.h"
#include "platform/net/TlsStream.h"

namespace fs = std::filesystem;

namespace {

// Greets every connection over TLS with "+OK" and reads until it closes.
class TicketServer {
  public:
    explicit TicketServer(const TestCertificates::Pair& pair) {
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(m_ctx, pair.certificate.c_str());
        SSL_CTX_use_PrivateKey_file(m_ctx, pair.key.c_str(), SSL_FILETYPE_PEM);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TicketServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
        SSL_CTX_free(m_ctx);
    }
    unsigned port() const { return m_port; }
    int resumed() const { return m_resumed; }

  private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                if (SSL_session_reused(ssl)) ++m_resumed;
                SSL_write(ssl, "+OK\r\n", 5);
                char buffer[256];
                while (SSL_read(ssl, buffer, sizeof buffer) > 0) {
                }
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(fd);
        }
    }

    SSL_CTX* m_ctx = nullptr;
    int m_listener = -1;
    unsigned m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_resumed{0};
    std::thread m_thread;
};

struct Visit {
    bool greeted = false;
    bool resumed = false;
    std::string failure;
};

Visit Connect(unsigned port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    net::TcpStream tcp;
    Visit visit;
    if (!tcp.Open() || !tcp.Connect("127.0.0.1", port, deadline)) {
        visit.failure = "no connection";
        return visit;
    }
    net::TlsStream tls(tcp);
    if (!tls.Handshake("127.0.0.1", deadline)) {
        visit.failure = tls.failure();
        return visit;
    }
    // Reading the greeting also reads the tickets that came before it.
    char buffer[16] = {};
    long n = tls.Receive(buffer, sizeof buffer, deadline);
    visit.greeted = n >= 3 && std::string(buffer, 3) == "+OK";
    visit.resumed = tls.Resumed();
    tls.Close();
    return visit;
}

std::shared_ptr<net::TlsContext> Current() {
    std::string failure;
    auto context = net::TlsContext::Current(failure);
    EXPECT_TRUE(context) << failure;
    return context;
}

// Puts text in place of path the way a package update does: a new file
// renamed over the old one.
void Replace(const std::string& path, const std::string& from) {
    fs::copy_file(from, path + ".new", fs::copy_options::overwrite_existing);
    fs::rename(path + ".new", path);
}

class TlsContextTest : public testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/quorline-tlsctx-XXXXXX";
        ASSERT_TRUE(::mkdtemp(folder));
        m_folder = folder;
        m_pki = std::make_unique<TestCertificates>(m_folder + "/ours");
        m_other = std::make_unique<TestCertificates>(m_folder + "/other");
        ASSERT_TRUE(m_pki->ok()) << m_pki->error();
        ASSERT_TRUE(m_other->ok()) << m_other->error();
        m_pair = m_pki->Issue("server", "IP:127.0.0.1");
        ASSERT_TRUE(m_pki->ok()) << m_pki->error();
        fs::create_directories(m_folder + "/empty");
        m_trusted = m_folder + "/trusted.pem";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    void Trust(const std::string& file, const std::string& folder) {
        ::setenv("SSL_CERT_FILE", file.c_str(), 1);
        ::setenv("SSL_CERT_DIR", folder.c_str(), 1);
    }

    std::string m_folder, m_trusted;
    std::unique_ptr<TestCertificates> m_pki, m_other;
    TestCertificates::Pair m_pair;
};

TEST_F(TlsContextTest, ResumesTheSessionAServerGaveOnTheSameContext) {
    Trust(m_pki->Authority(), m_folder + "/empty");
    TicketServer server(m_pair);
    const auto context = Current();
    const Visit first = Connect(server.port());
    ASSERT_TRUE(first.greeted) << first.failure;
    EXPECT_FALSE(first.resumed);
    for (int i = 0; i < 2; ++i) {
        const Visit again = Connect(server.port());
        ASSERT_TRUE(again.greeted) << again.failure;
        EXPECT_TRUE(again.resumed) << "visit " << i + 2;
    }
    EXPECT_EQ(server.resumed(), 2);
    EXPECT_EQ(Current(), context) << "an unchanged store is not read again";
}

TEST_F(TlsContextTest, AHashedFolderThatHoldsTheIssuerSparesReadingTheWholeStore) {
    TicketServer server(m_pair);
    // The file is another authority's: only the folder can verify.
    Trust(m_other->Authority(), m_pki->HashedFolder());
    ASSERT_TRUE(Connect(server.port()).greeted);
    EXPECT_FALSE(Current()->ReadWholeStore());
    // Without the issuer in the folder, the file is read, once.
    Trust(m_pki->Authority(), m_folder + "/empty");
    const Visit fromFile = Connect(server.port());
    ASSERT_TRUE(fromFile.greeted) << fromFile.failure;
    EXPECT_TRUE(Current()->ReadWholeStore());
}

TEST_F(TlsContextTest, AChangedTrustStoreIsReadAgainAndItsSessionsAreDropped) {
    TicketServer server(m_pair);
    Replace(m_trusted, m_other->Authority());
    Trust(m_trusted, m_folder + "/empty");
    Visit refused = Connect(server.port());
    EXPECT_FALSE(refused.greeted);
    EXPECT_NE(refused.failure.find("certificate was not accepted"), std::string::npos) << refused.failure;

    Replace(m_trusted, m_pki->Authority());
    const auto before = Current();
    ASSERT_TRUE(Connect(server.port()).greeted) << "the new authority is trusted without a restart";
    ASSERT_TRUE(Connect(server.port()).resumed);

    // Trust taken back: the session verified under the old store is not
    // resumed past it.
    Replace(m_trusted, m_other->Authority());
    refused = Connect(server.port());
    EXPECT_FALSE(refused.greeted);
    EXPECT_NE(refused.failure.find("certificate was not accepted"), std::string::npos) << refused.failure;
    EXPECT_NE(Current(), before);
}

TEST_F(TlsContextTest, TwoThreadsShareTheContextAndItsSessions) {
    Trust(m_pki->Authority(), m_folder + "/empty");
    TicketServer server(m_pair);
    std::atomic<int> greeted{0};
    auto visits = [&] {
        for (int i = 0; i < 4; ++i) greeted += Connect(server.port()).greeted ? 1 : 0;
    };
    std::thread other(visits);
    visits();
    other.join();
    EXPECT_EQ(greeted, 8);
    EXPECT_GE(server.resumed(), 6) << "all but each thread's first may resume";
}

}  // namespace
