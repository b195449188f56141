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
// so every later step fails at once without sending.
#pragma once

#include <functional>

#include "mail/ReplyBuffer.h"
#include "platform/afx/Socket.h"
#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CPop3Client {
  public:
    static constexpr DWORD kReplyTimeLimitMs = 60000;
    static constexpr int kCommandSize = 512;          // a command line with its terminating NUL
    static constexpr int kReceiveSize = 8192;         // the largest single receive
    static constexpr size_t kLargestReply = 1 << 20;  // no TOP n 20 reply comes near it
    // A visit must keep up this rate on average after a start-up grace: far
    // below the slowest modem's, far above a server trickling a byte just
    // inside each reply's limit, which would otherwise hold the check (and
    // every timer of the main window) for hours.
    static constexpr unsigned kProgressFloorBytesPerMinute = 8192;
    static constexpr DWORD kProgressGraceMs = 120000;

    CPop3Client();
    virtual ~CPop3Client();
    CPop3Client(const CPop3Client&) = delete;
    CPop3Client& operator=(const CPop3Client&) = delete;

    // server is a host name or address, optionally with ":port" (then port
    // is not used). Asks first whether the line is up; nothing is sent when
    // it is down, or when the login name or password could inject a command.
    BOOL Login(const CString& server, UINT port, const CString& user, const CString& password);
    BOOL Stat();
    int GetMessageCount() const { return m_messageCount; }
    BOOL Top(int message, int lines);
    BOOL Quit();

    // The question Login asks before anything else: whether the program's
    // dial-up connection is up. Tests and the benchmark put their own here.
    void SetLineCheck(std::function<BOOL()> check) { m_lineCheck = std::move(check); }
    void SetReplyTimeLimit(DWORD ms) { m_replyLimitMs = ms; }
    void SetProgressFloor(unsigned bytesPerMinute, DWORD graceMs) {
        m_floorBytesPerMinute = bytesPerMinute;
        m_graceMs = graceMs;
    }

    // Read by the callers straight after a successful Top.
    CString m_from;
    CString m_subject;
    CString m_size;

  private:
    enum class Reply { Greeting, User, Pass, Quit, Stat, Top, List };

    BOOL Command(const CString& text, Reply kind);
    BOOL ReadReply(Reply kind);
    BOOL ReadTop();
    BOOL ParseHeaders();
    // The next line of the reply being read, within its deadline; FALSE when
    // the connection closed, failed or stayed silent, or the reply grew too long.
    BOOL ReadLine(CString& line);
    BOOL Broken();
    // When the visit falls below the progress floor unless more bytes come.
    CSocket::Deadline ProgressDeadline() const;

    CString m_reply;  // the TOP reply's lines, dot-stuffing undone, until parsed
    int m_messageCount = 0;
    CSocket m_socket;

    CReplyBuffer m_received;
    CString m_status;         // the status line of the last reply
    size_t m_replyBytes = 0;  // bytes taken so far for the reply being read
    CSocket::Deadline m_deadline{};
    DWORD m_replyLimitMs = kReplyTimeLimitMs;
    CSocket::Deadline m_visitStart{};
    unsigned long long m_visitBytes = 0;
    unsigned m_floorBytesPerMinute = kProgressFloorBytesPerMinute;
    DWORD m_graceMs = kProgressGraceMs;
    BOOL m_broken = FALSE;
    std::function<BOOL()> m_lineCheck;
};
