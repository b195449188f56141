#include "mail/MailboxSweep.h"

#include "mail/Pop3Client.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"
#include "settings/SettingsKeys.h"

CString CMailboxSweep::MessageLine(const CPop3Client& client) {
    return client.m_from + " " + client.m_subject + " size " + client.m_size + "\r\n";
}

std::vector<CString> CMailboxSweep::Lines(const CString& text) {
    std::vector<CString> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find("\r\n", pos);
        if (end == CString::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        // May step past the end when the last line has no CR LF; the loop's test then stops it.
        // "a\r\n\r\nb" gives "a", "" and "b", while a closing CR LF adds no empty line.
        pos = end + 2;
    }
    return lines;
}

BOOL CMailboxSweep::Run() {
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    std::vector<CServerEntry> entries = ReadServerList(reg);
    BOOL done = TRUE;
    for (const CServerEntry& entry : entries)
        if (!Visit(entry)) {
            done = FALSE;
            // Leaves the loop, not the method, so that the passwords are still wiped below.
            break;
        }
    // The opened passwords do not outlive the sweep.
    for (CServerEntry& entry : entries) WipePassword(entry.password);
    return done;
}

// Looking at the last line is enough, because one mailbox is finished before the next begins.
void CMailboxSweep::Fail(const CServerEntry& entry, const CString& what) {
    m_failed = TRUE;
    CString line = entry.server + " " + entry.login + ": " + what;
    // One line per mailbox: the first thing that failed there.
    if (m_failures.empty() || m_failures.back().rfind(entry.server + " " + entry.login + ": ", 0) != 0)
        m_failures.push_back(line);
}

void CMailboxSweep::Ended(const CString& why) {
    m_failures.back() += "; " + why;
}

BOOL CMailboxSweep::Visit(const CServerEntry& entry) {
    if (!OnServer(entry)) return FALSE;
    // An empty PASS in place of one that cannot be opened would be a wrong login.
    if (entry.unopened) {
        Fail(entry, "the stored password cannot be opened");
        return OnLoginFailed() && OnServerDone();
    }
    // The client goes (and its socket closes) when the server is done.
    CPop3Client client;
    Prepare(client);
    if (!client.Login(entry.server, kPort, entry.login, entry.password)) {
        Fail(entry, client.GetFailureReason().empty()
                        ? CString("the login was refused or the server did not answer")
                        : client.GetFailureReason());
        return OnLoginFailed() && OnServerDone();
    }
    if (!client.Stat()) {
        Fail(entry, client.GetFailureReason().empty() ? CString("the messages could not be counted")
                                                      : client.GetFailureReason());
        client.Quit();
        return OnStatFailed() && OnServerDone();
    }
    int count = client.GetMessageCount();
    if (!OnCount(count)) {
        client.Quit();
        return FALSE;
    }
    if (count >= 1) {
        m_summary += "On Server: " + entry.server + " " + entry.login + "\r\n";
        for (int n = 1, failedInRow = 0; n <= count; ++n) {
            client.m_from = client.m_subject = client.m_size = "";
            if (!client.Top(n, kTopLines)) {
                Fail(entry, "message " + afx::Decimal(n) + " could not be read");
                // Nothing more can be asked of a broken conversation.
                if (client.IsBroken()) {
                    Ended(client.GetFailureReason());
                    break;
                }
                if (++failedInRow < kMostFailedInRow) continue;
                Ended(afx::Decimal(kMostFailedInRow) +
                      " messages in a row could not be read, the rest were not asked for");
                break;
            }
            failedInRow = 0;
            CString line = MessageLine(client);
            m_summary += line;
            if (!OnMessage(line)) {
                client.Quit();
                return FALSE;
            }
        }
        m_summary += "\r\n";
    }
    client.Quit();
    return OnServerDone();
}
