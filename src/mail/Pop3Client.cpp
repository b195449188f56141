#include "mail/Pop3Client.h"

#include <algorithm>

#include "dialing/ConnectionState.h"
#include "mail/MailHeaders.h"
#include "mail/Pop3Reply.h"
#include "platform/text/Utf8Text.h"
#include "platform/win/WinApi.h"
#include "settings/Passwords.h"

namespace {

BOOL LineIsUp() {
    return AskConnected(FALSE).connected;
}

// A CR, LF or NUL in a login name or password would end the command early
// and start another one of the sender's choosing.
bool CouldInject(const CString& text) {
    return text.find_first_of(CString("\r\n\0", 3)) != CString::npos;
}

CString FirstWordUpper(const CString& line) {
    CString word = line.substr(0, line.find_first_of(" \t"));
    for (char& c : word) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return word;
}

}  // namespace

// Why a step failed when the server's reply never came whole.
constexpr const char* kNoAnswer = "the server did not answer in time or closed the connection";
constexpr const char* kLineTooLong = "the server sent a line longer than the limit of 1 MB";
constexpr const char* kReplyTooLong = "the server sent a reply longer than the limit of 1 MB";
constexpr const char* kNotPop3 = "the server's reply is not POP3";
// What a failure line quotes of a server's words at most.
constexpr size_t kLongestQuote = 120;

CPop3Client::CPop3Client() : m_lineCheck(LineIsUp) {
    if (!m_socket.Create()) MessageBoxA(nullptr, "Cant create socket!", "Warning", MB_OK);
}

CPop3Client::~CPop3Client() = default;  // the socket closes itself

BOOL CPop3Client::Fail(const CString& reason) {
    if (m_failure.empty()) m_failure = m_broken ? CString(m_brokenWhy ? m_brokenWhy : kNoAnswer) : reason;
    return FALSE;
}

BOOL CPop3Client::Login(const CString& server, UINT port, const CString& user, const CString& password) {
    m_failure.clear();
    if (!m_lineCheck || !m_lineCheck()) return Fail("the line is not connected");
    if (CouldInject(user) || CouldInject(password))
        return Fail("the login name or password holds a line break");
    const CString userCommand = "USER " + user + "\r\n";
    // Built in one piece of memory: a string that grows leaves the password
    // in the storage it gives up.
    CString passCommand;
    passCommand.reserve(password.size() + 7);
    passCommand.append("PASS ").append(password).append("\r\n");
    // The command holds the password in the clear: wiped however the login ends.
    struct Wiped {
        CString& text;
        ~Wiped() { WipePassword(text); }
    } wiped{passCommand};
    if (userCommand.size() >= kCommandSize || passCommand.size() >= kCommandSize)
        return Fail("the login name or password is too long");
    mail::ServerAddress address;
    if (!mail::ParseServer(server, port, address)) return Fail("the server name is not valid");
    m_visitStart = CSocket::DeadlineAfter(0);
    m_visitBytes = 0;
    if (!m_socket.Connect(address.host.c_str(), address.port)) return Fail("the server cannot be reached");
    if (address.tls == mail::TlsMode::Implicit && !StartTls(address.host)) return FALSE;
    if (!ReadReply(Reply::Greeting)) {
        if (m_broken || pop3::IsNegative(m_status)) return Fail("the server refused the connection");
        // Another service on the port (a mistyped one): it gets neither name nor password.
        return Fail("the server's greeting is not POP3: " + text::ShownLine(m_status, kLongestQuote));
    }
    if (!Secure(address)) return FALSE;
    m_account = CHeaderCache::Account(address.host, address.port, static_cast<int>(address.tls), user);
    if (!Command(userCommand, Reply::User)) return Fail("the server refused the login name");
    return Command(passCommand, Reply::Pass) || Fail("the server refused the login");
}

BOOL CPop3Client::StartTls(const CString& host) {
    const auto limit = std::min(CSocket::DeadlineAfter(m_replyLimitMs), ProgressDeadline());
    if (m_socket.StartTls(host.c_str(), limit)) return TRUE;
    Fail(m_socket.GetTlsFailure());
    return Broken();  // half a handshake: nothing more can be said
}

// Asks what the server can do and, as the entry says, upgrades the
// connection with STLS before the login name or password is sent.
BOOL CPop3Client::Secure(const mail::ServerAddress& address) {
    if (!AskCapabilities()) return Fail(kNoAnswer);
    if (address.tls == mail::TlsMode::Implicit || address.tls == mail::TlsMode::Plain) return TRUE;
    const bool required = address.tls == mail::TlsMode::RequireStls;
    if (!m_canStls) return required ? Fail("the server does not offer STLS") : TRUE;
    if (!Command("STLS\r\n", Reply::Stls)) {
        if (m_broken || required) return Fail("the server refused STLS");
        return TRUE;  // offered, then refused: the dialogue stays as it was
    }
    // Bytes past the +OK were sent before the handshake and are nobody's reply.
    m_received.Clear();
    if (!StartTls(address.host)) return FALSE;
    // What the server said before TLS may have been forged: ask again.
    return AskCapabilities() || Fail(kNoAnswer);
}

BOOL CPop3Client::AskCapabilities() {
    m_capaAnswered = m_canPipeline = m_canStls = m_canUidl = false;
    if (!Command("CAPA\r\n", Reply::Capa)) return m_broken ? FALSE : TRUE;
    std::vector<CString> lines;
    bool overCap = false;
    if (!ReadLines(lines, kLargestReply, overCap)) return Broken();
    m_capaAnswered = true;
    for (const CString& line : lines) {
        const CString word = FirstWordUpper(line);
        m_canPipeline = m_canPipeline || word == "PIPELINING";
        m_canStls = m_canStls || word == "STLS";
        m_canUidl = m_canUidl || word == "UIDL";
    }
    return TRUE;
}

BOOL CPop3Client::Stat() {
    ReadAhead();
    return Command("STAT \r\n", Reply::Stat) && CheckCount();
}

BOOL CPop3Client::Top(int message, int lines) {
    if (m_broken) return Fail(kNoAnswer);
    Prepare();
    Fetched fetched;
    if (Cached(message, fetched)) {
        m_from = fetched.from;
        m_subject = fetched.subject;
        m_size = fetched.size;
        return TRUE;
    }
    if (!Fetch(message, lines, fetched)) return m_broken ? Fail(kNoAnswer) : FALSE;
    m_from = fetched.from;
    m_subject = fetched.subject;
    // Many servers give no size with TOP; every server answers LIST. The
    // size is only shown, so a LIST that fails leaves it empty and Top stands.
    if (fetched.size.empty()) fetched.size = ListedSize(message);
    if (fetched.size.empty()) fetched.size = ListSize(message);
    m_size = fetched.size;
    Remember(message, fetched);
    return TRUE;
}

BOOL CPop3Client::Quit() {
    ReadAhead();  // replies nobody asked for
    m_readAhead.clear();
    if (!Command("QUIT \r\n", Reply::Quit)) return FALSE;  // the socket stays open until destruction
    m_socket.Close();
    return TRUE;
}

BOOL CPop3Client::Broken(const char* why) {
    if (!m_broken) m_brokenWhy = why;
    m_broken = TRUE;
    return FALSE;
}

BOOL CPop3Client::Send(const CString& text) {
    if (m_broken) return FALSE;
    const int length = static_cast<int>(text.size());
    if (m_socket.Send(text.data(), length, CSocket::DeadlineAfter(m_replyLimitMs)) != length) return Broken();
    return TRUE;
}

BOOL CPop3Client::Command(const CString& text, Reply kind) {
    if (m_broken || text.size() >= kCommandSize) return FALSE;
    return Send(text) && ReadReply(kind);
}

BOOL CPop3Client::ReadLine(CString& line) {
    std::string_view taken;
    if (!ReadLine(taken)) return FALSE;
    line.assign(taken);
    return TRUE;
}

BOOL CPop3Client::ReceiveMore() {
    if (m_received.size() > kLargestReply) return Broken(kLineTooLong);
    if (m_replyBytes + m_received.size() > kLargestReply) return Broken(kReplyTooLong);
    char buffer[kReceiveSize];
    int n = m_socket.Receive(buffer, kReceiveSize, std::min(m_deadline, ProgressDeadline()));
    if (n <= 0) return FALSE;  // closed, failed, silent past the deadline or too slow
    m_visitBytes += static_cast<unsigned long long>(n);
    m_received.Append(buffer, static_cast<size_t>(n));
    if (m_renewDeadline) m_deadline = CSocket::DeadlineAfter(m_replyLimitMs);
    return TRUE;
}

BOOL CPop3Client::SkipToEnd() {
    for (;;) {
        size_t longest = 0;
        switch (m_received.SkipToEndLine(m_replyBytes, kLargestReply, longest)) {
            case CReplyBuffer::Skip::End:
                return TRUE;
            case CReplyBuffer::Skip::OverLimit:
                return Broken(longest > kLargestReply ? kLineTooLong : kReplyTooLong);
            case CReplyBuffer::Skip::NeedMore:
                if (!ReceiveMore()) return FALSE;
                break;
        }
    }
}

BOOL CPop3Client::ReadLine(std::string_view& line) {
    while (!m_received.TakeLine(line)) {
        if (!ReceiveMore()) return FALSE;
    }
    // A listing's lines are counted by ReadListing, which drops what is over its cap.
    m_replyBytes = m_renewDeadline ? 0 : m_replyBytes + line.size() + 2;
    return m_replyBytes <= kLargestReply ||
           Broken(line.size() > kLargestReply ? kLineTooLong : kReplyTooLong);
}

CSocket::Deadline CPop3Client::ProgressDeadline() const {
    if (m_floorBytesPerMinute == 0) return net::Forever();
    // Capped far beyond any visit, so that the sum cannot overflow the clock.
    constexpr unsigned long long kLongestEarnedMs = 1ULL << 40;
    const auto earned =
        std::chrono::milliseconds(std::min(m_visitBytes * 60000 / m_floorBytesPerMinute, kLongestEarnedMs));
    return m_visitStart + std::chrono::milliseconds(m_graceMs) + earned;
}

BOOL CPop3Client::ReadReply(Reply kind) {
    m_deadline = CSocket::DeadlineAfter(m_replyLimitMs);
    m_replyBytes = 0;
    if (!ReadLine(m_status)) return Broken();
    switch (kind) {
        case Reply::Greeting:
            return pop3::IsPositive(m_status);
        case Reply::User:
        case Reply::Pass:
        case Reply::Quit:
            return !pop3::IsNegative(m_status);
        case Reply::List:
        case Reply::Stls:
        case Reply::Capa:  // anything but +OK: the server has no CAPA
            return pop3::IsPositive(m_status);
        case Reply::Stat:
        case Reply::Top:
        case Reply::Listing:
            break;
    }
    if (pop3::IsNegative(m_status)) return FALSE;
    if (!pop3::IsPositive(m_status)) return Broken(kNotPop3);  // nothing after it can be trusted
    return kind == Reply::Stat ? pop3::ReadStatCount(m_status, m_messageCount) : TRUE;
}

BOOL CPop3Client::ReadBodyLine(std::string_view& line, bool& end) {
    if (!ReadLine(line)) return FALSE;
    end = line == ".";
    if (!end && !line.empty() && line[0] == '.') line.remove_prefix(1);  // dot-stuffing
    return TRUE;
}

BOOL CPop3Client::ReadLines(std::vector<CString>& lines, size_t cap, bool& overCap) {
    size_t bytes = 0;
    overCap = false;
    std::string_view line;
    for (bool end = false;;) {
        if (!ReadBodyLine(line, end)) return FALSE;
        if (end) return TRUE;
        bytes += line.size() + 2;
        if (bytes > cap) {
            overCap = true;
            lines.clear();
        }
        if (!overCap) lines.emplace_back(line);
    }
}

BOOL CPop3Client::ReadTop(Fetched& fetched) {
    fetched.ok = FALSE;
    if (!ReadReply(Reply::Top)) return FALSE;
    // Only the header block is kept: nothing is looked for past its end.
    m_reply.clear();
    std::string_view line;
    for (bool end = false; !end;) {
        if (!ReadBodyLine(line, end)) return Broken();
        if (end) break;
        m_reply += line;
        m_reply += "\r\n";
        if (line.empty()) {
            if (!SkipToEnd()) return Broken();
            break;
        }
    }
    static const char* const kShown[] = {"From", "Subject"};
    CString shown[2];
    mail::HeaderTexts(m_reply, kShown, 2, shown);
    fetched.from = std::move(shown[0]);
    fetched.subject = std::move(shown[1]);
    fetched.size = pop3::SizeBeforeOctets(m_status);
    fetched.ok = TRUE;
    return TRUE;
}
