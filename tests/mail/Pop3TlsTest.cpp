// The POP3 client over TLS: a private Dovecot with certificates from a
// throwaway authority that the test process alone trusts, and scripted
// servers for the handshakes a real server will not give.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DovecotServer.h"
#include "MailboxReading.h"
#include "ScriptedServer.h"
#include "TestCertificates.h"
#include "mail/Pop3Client.h"

namespace {

using Lines = std::vector<std::string>;
using Then = ScriptedServer::Then;

// Enough messages for TOPs to be pipelined: several replies then arrive in
// one TLS record.
std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    for (int n = 1; n <= 40; ++n) {
        messages.push_back("From: Ann <ann@example.org>\r\nSubject: Sealed " + std::to_string(n) +
                           "\r\n\r\nHi.\r\n");
    }
    return messages;
}

Lines Expected() {
    Lines read;
    int n = 0;
    for (const std::string& m : Messages()) {
        read.push_back("Ann <ann@example.org>|Sealed " + std::to_string(++n) + "|" + std::to_string(m.size()));
    }
    return read;
}

std::unique_ptr<CPop3Client> NewClient(DWORD limitMs = 5000) {
    auto client = std::make_unique<CPop3Client>();
    client->SetLineCheck([] { return TRUE; });
    client->SetReplyTimeLimit(limitMs);
    // With no header cache, each client has to fetch the headers over its own connection, so a
    // test that logs in several times cannot pass on what an earlier login read.
    client->SetHeaderCache(nullptr);
    return client;
}

// A plain POP3 front that offers STLS and, after its +OK, sends a forged
// line before the handshake, then relays the connection to a port that
// speaks TLS from the first byte. Behind it that server greets again once
// TLS is up, which a client in step reads as the status line of its CAPA.
class StlsFront {
  public:
    explicit StlsFront(unsigned tlsPort) : m_tlsPort(tlsPort) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the system pick a free port, and getsockname then writes the chosen one back
        // into a. The socket is listening before the constructor returns, so a client may connect
        // as soon as it has port().
        sockaddr_in a = Loopback(0);
        socklen_t len = sizeof a;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The thread has to be joined before the listener is closed, since it may still be polling
    // that descriptor. Only Relay looks at m_stop; if no client ever came, the join lasts until
    // the poll in Serve runs out.
    ~StlsFront() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    unsigned port() const { return m_port; }

  private:
    static sockaddr_in Loopback(unsigned port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }
    // Takes one byte per recv so that nothing after the newline is consumed. The client's first
    // handshake bytes may follow its STLS line closely, and they must still be in the socket when
    // Relay starts. Returns false when the peer closes or fails before a full line.
    static bool ReadLine(int fd, std::string& line) {
        line.clear();
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1) {
            if (c == '\n') return true;
            if (c != '\r') line += c;
        }
        return false;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the whole test process.
    static void Say(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
    void Serve() {
        pollfd p{m_listener, POLLIN, 0};
        // Bounded, so that the thread ends by itself when the test fails before connecting.
        if (::poll(&p, 1, 10000) <= 0) return;
        int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        std::string line;
        Say(client, "+OK front\r\n");
        if (ReadLine(client, line) && line == "CAPA") Say(client, "+OK\r\nSTLS\r\n.\r\n");
        // Both lines go out in a single send, still in plain text. A client that kept the second
        // in its buffer would take it for the reply to its next command, sent under TLS.
        if (ReadLine(client, line) && line == "STLS") Say(client, "+OK begin\r\n-ERR forged\r\n");
        // The TLS side is connected only after the plain exchange, and from here on bytes are
        // merely passed along: the handshake is between the client and the server behind, and the
        // front holds no keys.
        int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(m_tlsPort);
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) Relay(client, server);
        ::close(server);
        ::close(client);
    }
    void Relay(int client, int server) {
        char buffer[16384];
        while (!m_stop) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            // The 20 ms timeout is what lets the loop notice m_stop while both sides are quiet.
            if (::poll(p, 2, 20) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                // Tests for any event, not just POLLIN: a hang-up or error also reaches recv,
                // whose result of 0 or less then ends the relay.
                if (!p[i].revents) continue;
                ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                // Built with an explicit length because TLS records may contain zero bytes, which
                // would cut a C string short.
                Say(i == 0 ? server : client, std::string(buffer, static_cast<size_t>(n)));
            }
        }
    }

    unsigned m_tlsPort;
    int m_listener = -1;
    unsigned m_port = 0;
    // Written by the destructor and read by the serving thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::string Port(const DovecotServer& server) {
    return server.address().substr(server.address().find(':') + 1);
}

// One authority serves the whole suite, while each test issues the certificates it needs from it.
// The suite's set-up makes the folder first and then the authority inside it; the tear-down goes
// in the opposite order.
class Pop3Tls : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A writable array, because mkdtemp replaces the X's in place.
        char folder[] = "/tmp/quorline-tls-XXXXXX";
        s_folder = ::mkdtemp(folder) ? folder : "";
        s_pki = new TestCertificates(s_folder);
        s_pki->TrustOnly();
    }
    static void TearDownTestSuite() {
        delete s_pki;
        // With an error_code, a removal that fails does not throw out of the tear-down.
        std::error_code ec;
        if (!s_folder.empty()) std::filesystem::remove_all(s_folder, ec);
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
    // authority that could not be made.
    void SetUp() override { ASSERT_TRUE(s_pki->ok()) << s_pki->error(); }

    // A Dovecot holding ann's messages, with TLS on when pair is given.
    static std::unique_ptr<DovecotServer> Server(const TestCertificates::Pair* pair) {
        auto server = std::make_unique<DovecotServer>();
        server->AddMailbox("ann", "secret", Messages());
        if (pair) server->EnableTls(pair->certificate, pair->key);
        std::string error;
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and null returned; callers must check the pointer before using it.
        if (!server->Start(error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return server;
    }

    static inline std::string s_folder;
    static inline TestCertificates* s_pki = nullptr;
};

TEST_F(Pop3Tls, ReadsTheMailboxOverImplicitTlsAndAfterStls) {
    // The certificate names both the address and localhost, since the entries below connect by
    // each.
    const auto pair = s_pki->Issue("good", "IP:127.0.0.1,DNS:localhost");
    auto server = Server(&pair);
    ASSERT_TRUE(server);
    const std::string tls = std::to_string(server->tlsPort()), plain = Port(*server);
    // The flag tells whether the session must end up encrypted. A bare address counts as TRUE
    // because the client upgrades when STLS is offered; only the explicit pop3 scheme stays plain
    // on the same port.
    const std::pair<std::string, BOOL> entries[] = {
        {"pop3s://127.0.0.1:" + tls, TRUE},   {"pop3s://localhost:" + tls, TRUE},
        {"127.0.0.1:" + plain, TRUE},         {"pop3+stls://localhost:" + plain, TRUE},
        {"pop3://127.0.0.1:" + plain, FALSE},
    };
    for (const auto& [entry, encrypted] : entries) {
        auto client = NewClient();
        ASSERT_TRUE(client->Login(entry, 110, "ann", "secret"))
            << entry << ": " << client->GetFailureReason();
        EXPECT_EQ(client->IsEncrypted(), encrypted) << entry;
        ASSERT_TRUE(client->Stat()) << entry;
        EXPECT_EQ(ReadMailbox(*client), Expected()) << entry;
        EXPECT_TRUE(client->Quit()) << entry;
    }
}

TEST_F(Pop3Tls, BytesSentPastTheStlsReplyAreNoReply) {
    const auto pair = s_pki->Issue("good", "IP:127.0.0.1,DNS:localhost");
    auto server = Server(&pair);
    ASSERT_TRUE(server);
    // Declared before the client so that it is destroyed after it: the relay is still there for
    // the client's whole life.
    StlsFront front(server->tlsPort());
    auto client = NewClient();
    ASSERT_TRUE(client->Login("127.0.0.1:" + std::to_string(front.port()), 110, "ann", "secret"))
        << client->GetFailureReason();
    // Without this the test could pass on a client that ignored the STLS offer and never met the
    // forged line.
    EXPECT_TRUE(client->IsEncrypted());
    ASSERT_TRUE(client->Stat());
    EXPECT_EQ(ReadMailbox(*client), Expected());
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3Tls, ACertificateThatCannotBeVerifiedFailsLoginBeforeThePassword) {
    struct Case {
        const char* what;
        TestCertificates::Pair pair;
        // The expected reason depends on how the server was named: a numeric entry is checked
        // against the certificate's IP addresses, and a host name against its DNS names. An
        // expired certificate gives the same reason for both.
        const char* reason;
        const char* namedReason;  // connecting to "localhost"
    } cases[] = {
        {"another host's", s_pki->Issue("other", "DNS:other.example.org"), "IP address mismatch",
         "hostname mismatch"},
        {"expired",
         s_pki->Issue("expired", "IP:127.0.0.1,DNS:localhost", "20200101000000Z", "20200201000000Z"),
         "expired", "expired"},
    };
    for (const Case& c : cases) {
        auto server = Server(&c.pair);
        ASSERT_TRUE(server) << c.what;
        // Covers implicit TLS, an optional upgrade and a required one. The bare address matters
        // most: once STLS has been offered and the handshake fails, the client must not fall back
        // to a plain login.
        for (const std::string& entry :
             {"pop3s://127.0.0.1:" + std::to_string(server->tlsPort()), "127.0.0.1:" + Port(*server),
              "pop3+stls://127.0.0.1:" + Port(*server)}) {
            auto client = NewClient();
            EXPECT_FALSE(client->Login(entry, 110, "ann", "secret")) << c.what << " " << entry;
            EXPECT_NE(client->GetFailureReason().find(c.reason), CString::npos)
                << c.what << " " << entry << ": " << client->GetFailureReason();
            EXPECT_FALSE(client->Stat()) << "nothing follows a failed handshake";
        }
        // Named rather than numbered, the host name is what is checked.
        auto named = NewClient();
        EXPECT_FALSE(
            named->Login("pop3s://localhost:" + std::to_string(server->tlsPort()), 110, "ann", "secret"));
        EXPECT_NE(named->GetFailureReason().find(c.namedReason), CString::npos) << named->GetFailureReason();
        // Has to stay ahead of the plain login below, which does log in as ann.
        EXPECT_EQ(server->Log().find("user=<ann>"), std::string::npos) << c.what << ":\n" << server->Log();
        // Plain by the user's choice still reaches it.
        auto client = NewClient();
        // It also shows that the server runs and the password is right, so the refusals above come
        // from the certificate.
        EXPECT_TRUE(client->Login("pop3://127.0.0.1:" + Port(*server), 110, "ann", "secret")) << c.what;
    }
}

TEST_F(Pop3Tls, StlsRequiredButNotOfferedIsRefusedBeforeTheLoginName) {
    auto server = Server(nullptr);
    ASSERT_TRUE(server);
    auto client = NewClient();
    EXPECT_FALSE(client->Login("pop3+stls://127.0.0.1:" + Port(*server), 110, "ann", "secret"));
    EXPECT_EQ(client->GetFailureReason(), "the server does not offer STLS");
    EXPECT_EQ(server->Log().find("user=<ann>"), std::string::npos) << server->Log();
    // A bare name stays plain with such a server.
    client = NewClient();
    // The same server and password succeed here, so the refusal above was about STLS alone.
    EXPECT_TRUE(client->Login("127.0.0.1:" + Port(*server), 110, "ann", "secret"));
    EXPECT_FALSE(client->IsEncrypted());
}

// The scripted servers speak no TLS: what the client sends before and
// during a handshake that cannot succeed.
TEST_F(Pop3Tls, AHandshakeThatStopsOrNeverStartsFailsWithinTheLimitAndSendsNothing) {
    const std::string capa = "+OK\r\nSTLS\r\nUSER\r\n.\r\n";
    struct Case {
        const char* what;
        const char* scheme;
        std::string greeting;
        Then greetingThen;
        std::string stls;  // the reply to STLS; empty: not offered
        // Only commands that can be predicted are listed. Rows with implicit TLS expect none, as
        // the client opens with its handshake instead of waiting for the greeting.
        Lines received;    // the commands sent before the handshake
        const char* reason;
    } cases[] = {
        {"silent after the client's hello", "pop3s://", "", Then::Silence, "", {}, "in time"},
        {"a plain server on the TLS port",
         "pop3s://",
         "+OK ready\r\n",
         Then::Continue,
         "",
         {},
         "handshake failed"},
        {"silent after STLS",
         "",
         "+OK ready\r\n",
         Then::Continue,
         "+OK begin\r\n",
         {"CAPA", "STLS"},
         "in time"},
        {"plain text after STLS",
         "pop3+stls://",
         "+OK ready\r\n",
         Then::Continue,
         "+OK begin\r\n+OK this is no handshake\r\n",
         {"CAPA", "STLS"},
         ""},
        {"STLS refused when required",
         "pop3+stls://",
         "+OK ready\r\n",
         Then::Continue,
         "-ERR not today\r\n",
         {"CAPA", "STLS"},
         "refused STLS"},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        server.Greet(c.greeting, c.greetingThen);
        if (!c.stls.empty()) {
            server.On("CAPA", capa);
            // After a "+" reply the server says nothing more, as it cannot answer a handshake.
            // After a refusal it goes on listening, so a client that continued in plain text would
            // be heard.
            server.On("STLS", c.stls, c.stls[0] == '+' ? Then::Silence : Then::Continue);
        }
        // USER would be accepted, so a client that wrongly went on would get that far and be
        // caught by the search at the end of the loop.
        server.On("USER ann", "+OK\r\n");
        auto client = NewClient(300);
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client->Login(c.scheme + server.address(), 110, "ann", "secret")) << c.what;
        // Ten times the 300 ms limit leaves room for a slow machine, yet still shows that the
        // limit covers the handshake and not just replies.
        EXPECT_LT(SecondsSince(start), 3.0) << c.what;
        EXPECT_NE(client->GetFailureReason().find(c.reason), CString::npos)
            << c.what << ": " << client->GetFailureReason();
        // The client is destroyed first, so it can send nothing more once the received lines are
        // read.
        client.reset();
        // After the commands, only the client's side of the handshake.
        const Lines received = server.Received();
        // Compares only as many leading lines as the row expects, since handshake bytes may follow
        // them as further lines. The min keeps the range inside what arrived: if only CAPA came
        // where CAPA and STLS are due, the shorter list fails the comparison.
        EXPECT_EQ(Lines(received.begin(), received.begin() + std::min(received.size(), c.received.size())),
                  c.received)
            << c.what;
        for (const std::string& line : received) EXPECT_EQ(line.find("USER"), std::string::npos) << c.what;
    }
}

TEST_F(Pop3Tls, PlainByChoiceNeverAsksForStls) {
    ScriptedServer server;
    server.On("CAPA", "+OK\r\nSTLS\r\n.\r\n");
    server.On("USER ann", "+OK\r\n");
    server.On("PASS secret", "+OK\r\n");
    auto client = NewClient(300);
    EXPECT_TRUE(client->Login("pop3://" + server.address(), 110, "ann", "secret"));
    // The full list is compared, so an STLS sent after CAPA would show up even though the server
    // offers it.
    EXPECT_EQ(server.Received(), (Lines{"CAPA", "USER ann", "PASS secret"}));
}

}  // namespace
