// One visit of every mailbox of the server list, as both mail workers make
// it: log in, count, read each message's sender, subject and size, quit. It
// builds the mail summary and notes every mailbox that could not be checked.
// A worker that shows progress hooks in where it happens; a hook that
// answers FALSE ends the visit at once.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CPop3Client;
struct CServerEntry;

class CMailboxSweep {
  public:
    static constexpr UINT kPort = 110;
    static constexpr int kTopLines = 20;
    // TOPs failed one after the other that end a mailbox's visit: one failed
    // TOP already drops the summary, and a server refusing them all could
    // claim billions of messages.
    static constexpr int kMostFailedInRow = 16;

    virtual ~CMailboxSweep() = default;

    // Visits the server list as stored now; FALSE when a hook ended it early.
    BOOL Run();

    // "On Server: " lines, message lines and an empty line per server with mail.
    const CString& summary() const { return m_summary; }
    // A login, STAT or TOP failed somewhere: the summary must not be used.
    BOOL failed() const { return m_failed; }
    // One line per mailbox that failed: server, login and what failed.
    const std::vector<CString>& failures() const { return m_failures; }

    // The summary's line for a message that Top read.
    static CString MessageLine(const CPop3Client& client);
    // The lines of a text whose lines end in CR LF, without their ends.
    static std::vector<CString> Lines(const CString& text);

  protected:
    // Before the login to a server.
    virtual BOOL OnServer(const CServerEntry&) { return TRUE; }
    virtual BOOL OnLoginFailed() { return TRUE; }
    virtual BOOL OnStatFailed() { return TRUE; }
    // The count STAT gave (also 0).
    virtual BOOL OnCount(int) { return TRUE; }
    // A message line as the summary got it.
    virtual BOOL OnMessage(const CString&) { return TRUE; }
    // After every server.
    virtual BOOL OnServerDone() { return TRUE; }
    // Clients are made here, so tests can set their line check.
    virtual void Prepare(CPop3Client&) {}

  private:
    BOOL Visit(const CServerEntry& entry);
    void Fail(const CServerEntry& entry, const CString& what);
    // Adds why the visit of the mailbox that failed last ended early.
    void Ended(const CString& why);

    CString m_summary;
    BOOL m_failed = FALSE;
    std::vector<CString> m_failures;
};
