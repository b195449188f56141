/*
 * Plays the server's side of a line-by-line conversation on a loopback port, answering each
 * command with the reply scripted for exactly that text. One thread does all the serving: it
 * accepts a client, talks to it until the conversation ends, and only then takes the next. The
 * test's thread may change the script or read the record meanwhile, so both are kept under
 * m_mutex, and a step is looked up as its command arrives. The polling loops wake every 20 ms to
 * look at m_stop, which lets the destructor join the thread.
 */
#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr int kPieceGapMs = 2;
constexpr auto kLongestHold = std::chrono::seconds(10);

}  // namespace

ScriptedServer::ScriptedServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one and several servers can run side by
    // side; getsockname then tells which it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        throw std::runtime_error("scripted server: no loopback listener");
    }
    m_port = ntohs(a.sin_port);
    // Started last, because Run uses the listener at once.
    m_thread = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() {
    m_stop = true;
    // The listener may be closed only after the join, as Run polls it until then.
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listener);
}

void ScriptedServer::Greet(std::string text, Then then) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_greeting = {std::move(text), then};
}

void ScriptedServer::On(std::string command, std::string reply, Then then) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces an earlier step for the same command, so a test can change an answer between two
    // checks.
    m_script[std::move(command)] = {std::move(reply), then};
}

void ScriptedServer::SendBytewise() {
    m_bytewise = true;
}

std::string ScriptedServer::address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::vector<std::string> ScriptedServer::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void ScriptedServer::Run() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++m_connections;
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Serve(fd);
        ::close(fd);
    }
}

bool ScriptedServer::Send(int fd, const std::string& text) {
    // Cut with find, not a byte at a time: a reply of megabytes must start
    // going out within the client's limit in a sanitizer's Debug build too.
    std::vector<std::string> pieces;
    if (m_bytewise) {
        for (char c : text) {
            if (c != kPiece) pieces.emplace_back(1, c);
        }
    } else {
        // Cuts at each kPiece, which is not sent itself: "ab", kPiece, "cd" goes out as "ab" and,
        // 2 ms later, "cd".
        for (size_t from = 0;;) {
            const size_t at = text.find(kPiece, from);
            pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
    }
    bool first = true;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;
        if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(kPieceGapMs));
        first = false;
        // MSG_NOSIGNAL makes a client that has gone a failed send; otherwise SIGPIPE could end the
        // whole test process.
        if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.size())) {
            return false;
        }
    }
    return true;
}

// Says nothing more until the client goes away (or the test ends).
void ScriptedServer::Hold(int fd) {
    auto until = std::chrono::steady_clock::now() + kLongestHold;
    char sink[256];
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        // Input is thrown away here, so commands sent during a hold never reach Received.
        if (::poll(&p, 1, 20) > 0 && ::recv(fd, sink, sizeof sink, 0) <= 0) return;
    }
}

ScriptedServer::Step ScriptedServer::StepFor(const std::string* command) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null asks for the greeting. Steps are returned as copies, since On may replace the stored
    // one once the lock is released.
    if (!command) return m_greeting;
    auto it = m_script.find(*command);
    return it != m_script.end() ? it->second : Step{"-ERR unknown\r\n", Then::Continue};
}

void ScriptedServer::Serve(int fd) {
    Step step = StepFor(nullptr);
    std::string pending;
    for (;;) {
        if (!Send(fd, step.reply) || step.then == Then::Close) return;
        if (step.then == Then::Silence) return Hold(fd);
        // A whole line already read here was sent before the client could see this reply. If "TOP
        // 2 20" and "TOP 3 20" arrive in one read, the second is counted after the first is
        // answered.
        if (pending.find('\n') != std::string::npos) ++m_pipelined;
        size_t lf;
        while ((lf = pending.find('\n')) == std::string::npos) {
            if (m_stop) return;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[1024];
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            pending.append(buffer, static_cast<size_t>(n));
        }
        std::string line = pending.substr(0, lf);
        pending.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the reply goes out, so a client that has its answer can rely on the
            // command being in Received.
            m_received.push_back(line);
        }
        step = StepFor(&line);
    }
}

std::string TopReply(const std::vector<std::string>& lines) {
    std::string text;
    // Adds line ends only; the status line, the blank line and the closing dot are the caller's to
    // give.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}
