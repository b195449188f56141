// CPop3Client: one conversation with one POP3 server. It logs in (USER,
// PASS), counts the messages (STAT), reads the sender, subject and size of a
// message from its header block (TOP) and ends the conversation (QUIT); it
// never downloads or deletes mail. Made afresh for each mailbox on a mail
// worker's thread, and used only there.
//
// Every reply is read by its framing (a status line up to its line end; a TOP
// reply up to the line that holds only "."), however its bytes arrive, and
// within a time limit. A reply that is cut off, never comes or is not POP3 at
// all fails its step and leaves the conversation out of step with the server,
// so every later step fails at once without sending. A greeting that does
// not begin with "+OK" (another service on the port) gets nothing at all.
//
// The count STAT gives is a claim: Stat reads the mailbox's listing (LIST)
// and fails when the server lists fewer messages than it claims, and what
// the client keeps grows only with the lines the server actually sends.
//
// The connection is secured as the server entry says (see ServerAddress.h);
// a certificate that cannot be verified fails Login before anything is sent.
// When the server can pipeline, the TOPs of the next messages go out before
// the callers ask for them, and their replies are read in order; each Top
// still gives what it would give alone. Messages whose headers were read
// before in this run (same unique id, listed size and account) are not read
// again.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "mail/HeaderCache.h"
#include "mail/ReplyBuffer.h"
#include "mail/ServerAddress.h"
#include "platform/afx/Socket.h"
#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CPop3Client {
  public:
    static constexpr DWORD kReplyTimeLimitMs = 60000;
    static constexpr int kCommandSize = 512;          // a command line with its terminating NUL
    static constexpr int kReceiveSize = 8192;         // the largest single receive
    static constexpr size_t kLargestReply = 1 << 20;  // no TOP n 20 reply comes near it
    // A whole-mailbox listing (LIST, UIDL) longer than this is read to its
    // end and dropped: over a million messages, far beyond any mailbox.
    static constexpr size_t kLargestListing = 1 << 24;
    // A visit must keep up this rate on average after a start-up grace: far
    // below the slowest modem's, far above a server trickling a byte just
    // inside each reply's limit, which would otherwise hold the check (and
    // every timer of the main window) for hours.
    static constexpr unsigned kProgressFloorBytesPerMinute = 8192;
    static constexpr DWORD kProgressGraceMs = 120000;
    // TOP commands sent ahead of the replies read, when the server pipelines.
    static constexpr int kPipelineWindow = 64;

    CPop3Client();
    virtual ~CPop3Client();
    CPop3Client(const CPop3Client&) = delete;
    CPop3Client& operator=(const CPop3Client&) = delete;

    // server is a server entry (ServerAddress.h); port is used when it names
    // none (995 for pop3s://). Asks first whether the line is up; nothing is
    // sent when it is down, or when the login name or password could inject
    // a command. GetFailureReason says why a Login failed.
    BOOL Login(const CString& server, UINT port, const CString& user, const CString& password);
    // FALSE, with the reason in GetFailureReason when there is one, also when
    // the listing lists fewer messages than STAT claimed.
    BOOL Stat();
    int GetMessageCount() const { return m_messageCount; }
    BOOL Top(int message, int lines);
    BOOL Quit();
    const CString& GetFailureReason() const { return m_failure; }
    // The conversation is out of step with the server (a reply cut off,
    // silent, too long or not POP3): every later step fails without sending.
    BOOL IsBroken() const { return m_broken; }
    BOOL IsEncrypted() const { return m_socket.IsEncrypted(); }

    // The question Login asks before anything else: whether the program's
    // dial-up connection is up. Tests and the benchmark put their own here.
    void SetLineCheck(std::function<BOOL()> check) { m_lineCheck = std::move(check); }
    void SetReplyTimeLimit(DWORD ms) { m_replyLimitMs = ms; }
    void SetProgressFloor(unsigned bytesPerMinute, DWORD graceMs) {
        m_floorBytesPerMinute = bytesPerMinute;
        m_graceMs = graceMs;
    }
    // The headers already read; null reads every message. The process's
    // shared cache unless set.
    void SetHeaderCache(CHeaderCache* cache) { m_cache = cache; }

    // Read by the callers straight after a successful Top.
    CString m_from;
    CString m_subject;
    CString m_size;

  private:
    enum class Reply { Greeting, User, Pass, Quit, Stat, Top, List, Capa, Stls, Listing };
    // A TOP reply as read, kept until its Top is called.
    struct Fetched {
        int message = 0;
        BOOL ok = FALSE;
        CString from, subject, size;
    };

    BOOL Fail(const CString& reason);
    BOOL Secure(const mail::ServerAddress& address);
    BOOL StartTls(const CString& host);
    BOOL AskCapabilities();
    BOOL Command(const CString& text, Reply kind);
    BOOL Send(const CString& text);
    BOOL ReadReply(Reply kind);
    // Reads the lines of a multi-line reply up to its "." into lines
    // (dot-stuffing undone); FALSE when it is cut off or silent. A reply
    // longer than cap bytes is read to its end and dropped (overCap).
    BOOL ReadLines(std::vector<CString>& lines, size_t cap, bool& overCap);
    // The next line of a multi-line reply, dot-stuffing undone; end at its ".".
    // The line points into the received bytes until the next read.
    BOOL ReadBodyLine(std::string_view& line, bool& end);
    BOOL ReadTop(Fetched& fetched);
    // The next line of the reply being read, within its deadline; FALSE when
    // the connection closed, failed or stayed silent, or the line grew too long.
    BOOL ReadLine(CString& line);
    BOOL ReadLine(std::string_view& line);
    // Receives more of the reply being read; FALSE as ReadLine fails.
    BOOL ReceiveMore();
    // Reads the rest of a multi-line reply to its "." without keeping it.
    BOOL SkipToEnd();
    BOOL Broken(const char* why = nullptr);
    // When the visit falls below the progress floor unless more bytes come.
    CSocket::Deadline ProgressDeadline() const;

    // The mailbox as a whole, looked at once before the first message.
    void Prepare();
    // Reads the LIST listing and holds the count STAT gave to it.
    BOOL CheckCount();
    // A whole-mailbox listing into byMessage, one slot per message listed in
    // order from 1 up to the count; FALSE when refused, cut or over its cap.
    BOOL ReadListing(const CString& command, std::vector<CString>& byMessage);
    BOOL Fetch(int message, int lines, Fetched& fetched);
    // Sends TOP for the messages from first on that are not yet asked for,
    // up to the window.
    BOOL SendAhead(int first, int lines);
    // Reads every reply already asked for, so that another command can go.
    void ReadAhead();
    BOOL Cached(int message, Fetched& fetched) const;
    CString ListedSize(int message);
    CString ListSize(int message);
    // Keeps what was read (taking it) in the header cache.
    void Remember(int message, Fetched& fetched);

    CString m_reply;  // the header block of the TOP reply being read, its lines joined
    int m_messageCount = 0;
    CSocket m_socket;

    CReplyBuffer m_received;
    CString m_status;         // the status line of the last reply
    size_t m_replyBytes = 0;  // bytes taken so far for the reply being read
    CSocket::Deadline m_deadline{};
    bool m_renewDeadline = false;  // a listing's deadline moves on as its bytes come
    DWORD m_replyLimitMs = kReplyTimeLimitMs;
    CSocket::Deadline m_visitStart{};
    unsigned long long m_visitBytes = 0;
    unsigned m_floorBytesPerMinute = kProgressFloorBytesPerMinute;
    DWORD m_graceMs = kProgressGraceMs;
    BOOL m_broken = FALSE;
    const char* m_brokenWhy = nullptr;  // why, when the reason is not the usual silence or close
    std::function<BOOL()> m_lineCheck;
    CString m_failure;

    // What CAPA said; all false when it was not answered.
    bool m_capaAnswered = false, m_canPipeline = false, m_canStls = false, m_canUidl = false;
    CHeaderCache* m_cache = &CHeaderCache::Shared();
    CString m_account;
    bool m_prepared = false;
    // Whether the cache held this account's headers when the mailbox was
    // looked at: a first check asks it nothing more (headers another worker
    // adds meanwhile are only read again).
    bool m_cacheKnows = false;
    bool m_listTried = false;
    bool m_listRead = false;          // the LIST listing came whole and within its cap
    std::vector<CString> m_uids;      // by message number - 1; empty without UIDL
    std::vector<CString> m_listed;    // sizes by message number - 1; empty until LIST is read
    std::deque<int> m_asked;          // TOPs sent whose replies are unread, in order
    std::deque<Fetched> m_readAhead;  // replies read before their Top was called
    int m_askedUpTo = 0;              // the highest message TOP was sent for
    int m_aheadLines = -1;            // the line count of the TOPs sent ahead
};
