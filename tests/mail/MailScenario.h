// What the mail scenarios share: a private Dovecot with mailboxes, the
// simulated line with the entry "Net", and looks at the notice and the line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DovecotServer.h"
#include "mail/NewMailDlg.h"
#include "platform/ras/RasApi.h"
#include "res/ResourceIds.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace mail_test {

inline std::string Message(const std::string& from, const std::string& subject) {
    return "From: " + from + "\r\nSubject: " + subject + "\r\n\r\nHello.\r\n";
}

// The summary line the checks make of a message.
inline std::string Line(const std::string& from, const std::string& subject) {
    return from + " " + subject + " size " + std::to_string(Message(from, subject).size()) + "\r\n";
}

inline const std::string kAnn1 = Message("Ann <ann@example.org>", "First");
inline const std::string kAnn2 = Message("Bob <bob@example.net>", "Second");
inline const std::string kAnn3 = Message("Carol <carol@example.com>", "Third");
inline const std::string kAnnSummaryHead = "On Server: ";

// Starts the server or fails the test.
inline void Start(DovecotServer& server) {
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
}

// The entry "Net" answers after a second; the accounts are "server login
// password" with the server's address filled in for "@".
inline void Configure(Scenario& s, const DovecotServer* server, const std::vector<std::string>& accounts,
                      const std::string& entryLines = "calls = connect\n") {
    s.SetPhonebook("[Net]\nnumber = 555-0100\nanswer-after = 1\n" + entryLines);
    s.SetString(settings::kConnection, "Net");
    s.SetNumber(settings::kDelay, 5);
    s.SetNumber(settings::kLimitedTime, 60);
    s.SetString(settings::kNormal, "111", settings::kNumbersKey);
    int n = 0;
    for (std::string account : accounts) {
        if (server && account[0] == '@') account = server->address() + account.substr(1);
        s.SetString(("server" + std::to_string(++n)).c_str(), account);
    }
}

inline void Connect(Scenario& s) {
    s.Click(ids::kStart);
    ASSERT_TRUE(s.AdvanceUntilLog("Connected to Internet.\r\n", 10000));
}

inline bool LineUp() {
    RASCONN conns[4] = {};
    conns[0].dwSize = sizeof(RASCONN);
    DWORD bytes = sizeof conns, count = 0;
    if (RasEnumConnectionsA(conns, &bytes, &count) != 0) return false;
    for (DWORD i = 0; i < count; ++i) {
        RASCONNSTATUS status{};
        status.dwSize = sizeof status;
        if (RasGetConnectStatusA(conns[i].hrasconn, &status) == 0 && status.rasconnstate == RASCS_Connected)
            return true;
    }
    return false;
}

inline int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

inline HWND NoticeWindow(Scenario& s) {
    return s.dlg().m_notice ? s.dlg().m_notice->m_hWnd : nullptr;
}

inline std::string Text(HWND dialog, int id) {
    char text[4096] = {};
    ::GetWindowTextA(::GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

}  // namespace mail_test
