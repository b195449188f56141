// The socket under the POP3 client: time limits on connect and receive, a
// closed peer, names and address families.
#include "platform/afx/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// A loopback listener that accepts nothing by itself.
class Listener {
  public:
    // The port in the zeroed address is 0, so the kernel picks a free one and getsockname reads it
    // back. A failure only leaves ok() false, which lets a test pass over an address family the
    // machine lacks.
    explicit Listener(int family = AF_INET, int backlog = 4) {
        m_fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage a{};
        socklen_t len;
        if (family == AF_INET6) {
            auto* a6 = reinterpret_cast<sockaddr_in6*>(&a);
            a6->sin6_family = AF_INET6;
            a6->sin6_addr = in6addr_loopback;
            len = sizeof *a6;
        } else {
            auto* a4 = reinterpret_cast<sockaddr_in*>(&a);
            a4->sin_family = AF_INET;
            a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            len = sizeof *a4;
        }
        m_ok = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
               ::listen(m_fd, backlog) == 0 &&
               ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
        m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    }
    ~Listener() {
        if (m_peer >= 0) ::close(m_peer);
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_ok; }
    UINT port() const { return m_port; }
    // Blocks until a connection is waiting, and keeps the descriptor so that ClosePeer or the
    // destructor can close it.
    int Accept() { return m_peer = ::accept(m_fd, nullptr, nullptr); }
    void ClosePeer() {
        ::close(m_peer);
        // Keeps the destructor from closing the same number again, when it may already belong to
        // another descriptor.
        m_peer = -1;
    }

  private:
    int m_fd = -1, m_peer = -1;
    bool m_ok = false;
    UINT m_port = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A socket connected to the listener, whose end is accepted.
void Connect(CSocket& socket, Listener& listener) {
    // A failed ASSERT returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_TRUE(listener.ok());
    ASSERT_TRUE(socket.Create());
    // The kernel completes the connection from the listen queue, so one thread can connect first
    // and accept afterwards.
    ASSERT_TRUE(socket.Connect("127.0.0.1", listener.port()));
    ASSERT_GE(listener.Accept(), 0);
}

TEST(Socket, ReceiveWaitsUntilItsDeadlineAndNoLonger) {
    Listener listener;
    CSocket socket;
    ASSERT_NO_FATAL_FAILURE(Connect(socket, listener));
    char buffer[16];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer, CSocket::DeadlineAfter(200)), SOCKET_ERROR);
    EXPECT_EQ(socket.GetLastError(), WSAETIMEDOUT);
    // The lower bound sits 10 ms under the 200 ms deadline to allow for rounding; the upper one is
    // wide so that a busy machine does not fail the test.
    EXPECT_GE(SecondsSince(start), 0.19);
    EXPECT_LT(SecondsSince(start), 3.0);
}

TEST(Socket, AClosedPeerEndsReceiveAndFailsSendWithoutASignal) {
    Listener listener;
    CSocket socket;
    ASSERT_NO_FATAL_FAILURE(Connect(socket, listener));
    listener.ClosePeer();
    // The program ignores SIGPIPE at start-up; the socket must not rely on it.
    struct sigaction dflt {
    }, old{};
    dflt.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dflt, &old);
    char buffer[16];
    // An orderly close by the peer reads as 0, which tells it apart from the SOCKET_ERROR of a
    // deadline that ran out.
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer, CSocket::DeadlineAfter(2000)), 0);
    // The first send may still be taken; a later one meets the reset. A
    // SIGPIPE would end this test process here.
    int result = 0;
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) result = socket.Send("QUIT \r\n", 7);
    // The signal action belongs to the whole process, so the old one goes back for the tests that
    // follow.
    sigaction(SIGPIPE, &old, nullptr);
    EXPECT_EQ(result, SOCKET_ERROR);
}

TEST(Socket, ConnectKeepsToItsTimeLimit) {
    // A listener whose queue is full lets further connection attempts hang.
    Listener listener(AF_INET, 0);
    ASSERT_TRUE(listener.ok());
    // With a backlog of 0 Linux still queues one connection. This socket takes that place and is
    // never accepted, so the next attempt gets no answer and can end only by its time limit.
    CSocket first;
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(first.Connect("127.0.0.1", listener.port()));
    CSocket socket;
    ASSERT_TRUE(socket.Create());
    socket.SetConnectTimeLimit(200);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(socket.Connect("127.0.0.1", listener.port()));
    EXPECT_EQ(socket.GetLastError(), WSAETIMEDOUT);
    EXPECT_GE(SecondsSince(start), 0.19);
    EXPECT_LT(SecondsSince(start), 3.0);
}

TEST(Socket, ConnectsByNameOrAddressAndFailsWhereNobodyListens) {
    Listener v4;
    ASSERT_TRUE(v4.ok());
    for (const char* host : {"127.0.0.1", "localhost"}) {
        CSocket socket;
        ASSERT_TRUE(socket.Create());
        EXPECT_TRUE(socket.Connect(host, v4.port())) << host;
        EXPECT_TRUE(socket.IsConnected()) << host;
        socket.Close();
        EXPECT_FALSE(socket.IsConnected()) << host;
    }
    Listener v6(AF_INET6);
    if (v6.ok()) {  // an IPv6 loopback is not everywhere
        CSocket socket;
        ASSERT_TRUE(socket.Create());
        EXPECT_TRUE(socket.Connect("::1", v6.port()));
    }
    // The port was free a moment ago and its listener is closed at the end of the block, so a
    // connection there should be refused at once, not time out.
    UINT closedPort = 0;
    {
        Listener gone;
        closedPort = gone.port();
    }
    CSocket refused;
    ASSERT_TRUE(refused.Create());
    EXPECT_FALSE(refused.Connect("127.0.0.1", closedPort));
    EXPECT_EQ(refused.GetLastError(), WSAECONNREFUSED);

    // Calls on a socket without a descriptor must report failure, even though the listener at this
    // port is still open.
    CSocket never;  // not created
    EXPECT_FALSE(never.Connect("127.0.0.1", v4.port()));
    char c;
    EXPECT_EQ(never.Receive(&c, 1, CSocket::DeadlineAfter(10)), SOCKET_ERROR);
    EXPECT_EQ(never.Send("x", 1), SOCKET_ERROR);
}

}  // namespace
