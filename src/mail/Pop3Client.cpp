#include "mail/Pop3Client.h"

#include <algorithm>

#include "dialing/ConnectionState.h"
#include "mail/MailHeaders.h"
#include "mail/Pop3Reply.h"
#include "mail/ServerAddress.h"
#include "platform/win/WinApi.h"

namespace {

BOOL LineIsUp() {
    return AskConnected(FALSE).connected;
}

// A CR, LF or NUL in a login name or password would end the command early
// and start another one of the sender's choosing.
bool CouldInject(const CString& text) {
    return text.find_first_of(CString("\r\n\0", 3)) != CString::npos;
}

}  // namespace

CPop3Client::CPop3Client() : m_lineCheck(LineIsUp) {
    if (!m_socket.Create()) MessageBoxA(nullptr, "Cant create socket!", "Warning", MB_OK);
}

CPop3Client::~CPop3Client() = default;  // the socket closes itself

BOOL CPop3Client::Login(const CString& server, UINT port, const CString& user, const CString& password) {
    if (!m_lineCheck || !m_lineCheck()) return FALSE;
    if (CouldInject(user) || CouldInject(password)) return FALSE;
    const CString userCommand = "USER " + user + "\r\n";
    const CString passCommand = "PASS " + password + "\r\n";
    if (userCommand.size() >= kCommandSize || passCommand.size() >= kCommandSize) return FALSE;
    CString host;
    UINT hostPort = 0;
    if (!mail::SplitServerPort(server, port, host, hostPort)) return FALSE;
    m_visitStart = CSocket::DeadlineAfter(0);
    m_visitBytes = 0;
    if (!m_socket.Connect(host.c_str(), hostPort)) return FALSE;
    if (!ReadReply(Reply::Greeting)) return FALSE;
    if (!Command(userCommand, Reply::User)) return FALSE;
    return Command(passCommand, Reply::Pass);
}

BOOL CPop3Client::Stat() {
    return Command("STAT \r\n", Reply::Stat);
}

BOOL CPop3Client::Top(int message, int lines) {
    if (!Command("TOP " + afx::Decimal(message) + " " + afx::Decimal(lines) + "\r\n", Reply::Top))
        return FALSE;
    CString size = pop3::SizeBeforeOctets(m_status);
    ParseHeaders();
    // Many servers give no size with TOP; every server answers LIST n. The
    // size is only shown, so a LIST that fails leaves it empty and Top stands.
    if (size.empty() && Command("LIST " + afx::Decimal(message) + "\r\n", Reply::List)) {
        size = pop3::SizeFromList(m_status, message);
    }
    m_size = size;
    return TRUE;
}

BOOL CPop3Client::Quit() {
    if (!Command("QUIT \r\n", Reply::Quit)) return FALSE;  // the socket stays open until destruction
    m_socket.Close();
    return TRUE;
}

BOOL CPop3Client::Broken() {
    m_broken = TRUE;
    return FALSE;
}

BOOL CPop3Client::Command(const CString& text, Reply kind) {
    if (m_broken || text.size() >= kCommandSize) return FALSE;
    const int length = static_cast<int>(text.size());
    if (m_socket.Send(text.data(), length, CSocket::DeadlineAfter(m_replyLimitMs)) != length) return Broken();
    return ReadReply(kind);
}

BOOL CPop3Client::ReadLine(CString& line) {
    while (!m_received.TakeLine(line)) {
        if (m_replyBytes + m_received.size() > kLargestReply) return FALSE;
        char buffer[kReceiveSize];
        int n = m_socket.Receive(buffer, kReceiveSize, std::min(m_deadline, ProgressDeadline()));
        if (n <= 0) return FALSE;  // closed, failed, silent past the deadline or too slow
        m_visitBytes += static_cast<unsigned long long>(n);
        m_received.Append(buffer, static_cast<size_t>(n));
    }
    m_replyBytes += line.size() + 2;
    return m_replyBytes <= kLargestReply;
}

CSocket::Deadline CPop3Client::ProgressDeadline() const {
    if (m_floorBytesPerMinute == 0) return net::Forever();
    const auto earned = std::chrono::milliseconds(m_visitBytes * 60000 / m_floorBytesPerMinute);
    return m_visitStart + std::chrono::milliseconds(m_graceMs) + earned;
}

BOOL CPop3Client::ReadReply(Reply kind) {
    m_deadline = CSocket::DeadlineAfter(m_replyLimitMs);
    m_replyBytes = 0;
    if (!ReadLine(m_status)) return Broken();
    switch (kind) {
        case Reply::Greeting:
        case Reply::User:
        case Reply::Pass:
        case Reply::Quit:
            return !pop3::IsNegative(m_status);
        case Reply::List:
            return pop3::IsPositive(m_status);
        case Reply::Stat:
        case Reply::Top:
            break;
    }
    if (pop3::IsNegative(m_status)) return FALSE;
    if (!pop3::IsPositive(m_status)) return Broken();  // not POP3: nothing after it can be trusted
    return kind == Reply::Stat ? pop3::ReadStatCount(m_status, m_messageCount) : ReadTop();
}

BOOL CPop3Client::ReadTop() {
    m_reply.clear();
    CString line;
    for (;;) {
        if (!ReadLine(line)) return Broken();
        if (line == ".") return TRUE;
        if (!line.empty() && line[0] == '.') line.erase(0, 1);  // dot-stuffing
        m_reply += line;
        m_reply += "\r\n";
    }
}

BOOL CPop3Client::ParseHeaders() {
    m_from = mail::HeaderText(m_reply, "From");
    m_subject = mail::HeaderText(m_reply, "Subject");
    m_reply.clear();
    return TRUE;
}
