// The background mail check on the test clock, against a real Dovecot and
// the simulated line: new mail is a change of the whole summary, a mailbox
// that cannot be checked drops the check and is logged, and the hand-over
// through the hidden field survives a refresh of the window.
#include <atomic>
#include <thread>

#include "MailScenario.h"
#include "ScriptedServer.h"
#include "platform/ras/Service.h"
#include "platform/win/TrayControl.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"

namespace {

using namespace mail_test;

std::string Summary(const DovecotServer& server, const std::string& login, const std::string& lines) {
    return "On Server: " + server.address() + " " + login + "\r\n" + lines + "\r\n";
}

TEST(BackgroundCheck, ANoticeOnlyWhenTheWholeSummaryChanges) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {kAnn1, kAnn2});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kShortInterval, 2);
    s.Run([&](Scenario& s) {
        Connect(s);
        // The first check, two minutes on, finds both messages.
        s.Advance(119000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 0);
        s.Advance(2000);
        ASSERT_EQ(Count(s.Log(), " Check Email\r\n"), 1);
        EXPECT_EQ(win::BeepCount(), 1);
        const std::string first = Summary(
            server, "ann", Line("Ann <ann@example.org>", "First") + Line("Bob <bob@example.net>", "Second"));
        ASSERT_NE(NoticeWindow(s), nullptr);
        HWND notice = NoticeWindow(s);
        EXPECT_EQ(Text(notice, ids::kMailText), first);
        EXPECT_TRUE(::IsWindowVisible(notice));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(notice, ids::kNoticeWarning)));  // not a schedule dial
        EXPECT_EQ(Text(notice, ids::kMailCount), "");
        EXPECT_EQ(s.dlg().m_lastMailSummary, first);
        EXPECT_TRUE(s.TimerRunning(12));
        EXPECT_FALSE(s.TimerRunning(16));
        auto tray = win::GetTrayIcon(s.dlg().m_hWnd, ids::kIcon);
        ASSERT_TRUE(tray);
        EXPECT_EQ(tray->balloonText, "2 messages, the first from Ann <ann@example.org> First");

        // Unchanged: no second notice.
        s.Advance(121000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 2);
        EXPECT_EQ(NoticeWindow(s), notice);
        EXPECT_EQ(win::BeepCount(), 1);

        // All mail gone: nothing written, the field keeps the old summary.
        ASSERT_TRUE(server.SetMessages("ann", {}));
        s.Advance(121000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 3);
        EXPECT_EQ(NoticeWindow(s), notice);
        EXPECT_EQ(s.dlg().m_mailSummary, first);

        // Mail again: a new notice replaces the old one.
        ASSERT_TRUE(server.SetMessages("ann", {kAnn3}));
        s.Advance(121000);
        EXPECT_NE(NoticeWindow(s), notice);
        EXPECT_FALSE(::IsWindow(notice));
        EXPECT_EQ(win::BeepCount(), 2);
        EXPECT_EQ(Text(NoticeWindow(s), ids::kMailText),
                  Summary(server, "ann", Line("Carol <carol@example.com>", "Third")));

        // One added: the notice lists all of them.
        ASSERT_TRUE(server.SetMessages("ann", {kAnn3, kAnn1}));
        s.Advance(121000);
        EXPECT_EQ(Text(NoticeWindow(s), ids::kMailText), Summary(server, "ann",
                                                                 Line("Carol <carol@example.com>", "Third") +
                                                                     Line("Ann <ann@example.org>", "First")));
    });
}

TEST(BackgroundCheck, AMailboxThatFailsDropsTheCheckAndIsLoggedWithoutItsPassword) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {kAnn1});
    server.AddMailbox("bob", "right", {kAnn2});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret", "@ bob wrong-password", "@ ann secret"});
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kShortInterval, 1);
    s.Run([&](Scenario& s) {
        Connect(s);
        s.Advance(61000);
        ASSERT_EQ(Count(s.Log(), " Check Email\r\n"), 1);
        EXPECT_EQ(s.dlg().m_notice, nullptr);
        EXPECT_EQ(s.dlg().m_mailSummary, "");
        EXPECT_EQ(Count(s.Log(), "Check Email failed: "), 1);
        EXPECT_NE(s.Log().find("Check Email failed: " + server.address() +
                               " bob: the server refused the login\r\n"),
                  std::string::npos);
        EXPECT_EQ(s.Log().find("wrong-password"), std::string::npos);
        EXPECT_TRUE(s.TimerRunning(12));
    });
}

TEST(BackgroundCheck, AConnectionThatCannotBeSecuredIsLoggedWithTheReason) {
    DovecotServer server;  // speaks no TLS
    server.AddMailbox("ann", "secret", {kAnn1});
    Start(server);
    Scenario s;
    const std::string entry = "pop3s://" + server.address();
    Configure(s, &server, {entry + " ann secret"});
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kShortInterval, 1);
    s.Run([&](Scenario& s) {
        Connect(s);
        s.Advance(61000);
        ASSERT_EQ(Count(s.Log(), " Check Email\r\n"), 1);
        EXPECT_NE(s.Log().find("Check Email failed: " + entry + " ann: the TLS handshake failed"),
                  std::string::npos)
            << s.Log();
    });
}

// Servers that claim more messages than they have: each mailbox fails at
// once, the check ends, and a line that dropped meanwhile is redialled.
TEST(BackgroundCheck, ClaimedMessagesEndTheirMailboxAtOnceAndTheWatchRedialsAfterwards) {
    ScriptedServer unlisted, refusing, closing;
    for (ScriptedServer* server : {&unlisted, &refusing, &closing}) {
        server->On("USER ann", "+OK\r\n");
        server->On("PASS pw", "+OK\r\n");
        server->On("STAT ", "+OK 2147483647 0\r\n");
        server->On("QUIT ", "+OK\r\n");
    }
    // Lists nothing; refuses the listing and every TOP; closes at the first TOP.
    unlisted.On("LIST", "+OK\r\n.\r\n");
    unlisted.On("UIDL", "+OK\r\n.\r\n");
    closing.On("TOP 1 20", "", ScriptedServer::Then::Close);
    Scenario s;
    Configure(
        s, nullptr,
        {unlisted.address() + " ann pw", refusing.address() + " ann pw", closing.address() + " ann pw"});
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kShortInterval, 1);
    s.SetNumber(settings::kKeepOnline, 1);
    s.Run([&](Scenario& s) {
        Connect(s);
        ASSERT_TRUE(s.AdvanceUntilLog(" Check Email\r\n", 61000));
        ASSERT_EQ(ras::Service::Get().Drop(s.dlg().m_hRasConn), 0u);
        s.Advance(30000);
        const std::string failed = "Check Email failed: ";
        EXPECT_NE(s.Log().find(failed + unlisted.address() +
                               " ann: the server claims 2147483647 messages but lists 0\r\n"),
                  std::string::npos)
            << s.Log();
        EXPECT_NE(s.Log().find(failed + refusing.address() +
                               " ann: message 1 could not be read; 16 messages in a row could not be read, "
                               "the rest were not asked for\r\n"),
                  std::string::npos)
            << s.Log();
        EXPECT_NE(s.Log().find(failed + closing.address() +
                               " ann: message 1 could not be read; the server did not answer in time or "
                               "closed the connection\r\n"),
                  std::string::npos)
            << s.Log();
        const std::vector<std::string> tops = refusing.Received();
        EXPECT_EQ(std::count_if(tops.begin(), tops.end(),
                                [](const std::string& c) { return c.rfind("TOP ", 0) == 0; }),
                  16);
        EXPECT_EQ(refusing.Received().back(), "QUIT ");
        // The check is over and the watch has redialled the line that dropped.
        EXPECT_EQ(s.dlg().m_mailThread, nullptr);
        EXPECT_EQ(Count(s.Log(), "Dialing 111"), 2);
        EXPECT_EQ(Count(s.Log(), "Connected to Internet.\r\n"), 2);
    });
}

TEST(BackgroundCheck, ARefreshNeverWritesTheOldSummaryBackOverTheHandOver) {
    Scenario s;
    Configure(s, nullptr, {});
    s.Run([](Scenario& s) {
        HWND field = ::GetDlgItem(s.dlg().m_hWnd, ids::kMailSummary);
        // The worker's write, then a log line before timer 16 reads it.
        std::atomic<bool> written{false};
        std::thread worker([&] {
            ::SetWindowTextA(field, "On Server: a b\r\nx y size 1\r\n\r\n");
            written = true;
        });
        while (!written) win::DrainPosted();
        worker.join();
        s.dlg().Log("Something else.");
        char text[256] = {};
        ::GetWindowTextA(field, text, sizeof text);
        EXPECT_STREQ(text, "On Server: a b\r\nx y size 1\r\n\r\n");
        s.dlg().UpdateData(TRUE);
        EXPECT_EQ(s.dlg().m_mailSummary, "On Server: a b\r\nx y size 1\r\n\r\n");
    });
}

TEST(BackgroundCheck, OfflineTheCheckStartsNothingAndStopsTimer12) {
    Scenario s;
    Configure(s, nullptr, {"127.0.0.1:1 ann secret"});
    s.SetNumber(settings::kShortInterval, 1);
    s.Run([](Scenario& s) {
        s.Command(ids::kCmdEnableCheck);
        ASSERT_TRUE(s.TimerRunning(12));
        s.Advance(60000);
        EXPECT_EQ(Count(s.Log(), "Check Email"), 0);
        EXPECT_FALSE(s.TimerRunning(12));
        EXPECT_TRUE(s.TimerRunning(9));
        EXPECT_EQ(s.dlg().m_mailThread, nullptr);
    });
}

TEST(BackgroundCheck, AReturnToIdleBeforeTheWorkerIsSeenLeavesTheNextCheckFreeToStart) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {kAnn1});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kShortInterval, 1);
    s.Run([&](Scenario& s) {
        Connect(s);
        // Timer 12's tick starts the worker; a return to idle kills timer 16
        // before it sees the end.
        ASSERT_TRUE(s.AdvanceUntilLog(" Check Email\r\n", 61000));
        ASSERT_TRUE(s.TimerRunning(16));
        s.dlg().ResetToIdle();
        EXPECT_FALSE(s.TimerRunning(16));
        EXPECT_EQ(s.dlg().m_notice, nullptr);
        ASSERT_NE(s.dlg().m_mailThread, nullptr);  // ended, still the window's to look at
        // The next check starts all the same and is announced.
        s.Advance(62000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 2);
        EXPECT_NE(s.dlg().m_notice, nullptr);
        EXPECT_EQ(s.dlg().m_mailThread, nullptr);
    });
}

TEST(BackgroundCheck, ASummaryOfAnyLengthIsHandedOverWhole) {
    // Past 9,000 characters: a cut there would hide the newest mail.
    std::vector<std::string> messages;
    std::string lines;
    for (int n = 1; n <= 150; ++n) {
        std::string subject = "Message " + std::to_string(n) + " with a subject long enough to add up";
        messages.push_back(Message("Ann <ann@example.org>", subject));
        lines += Line("Ann <ann@example.org>", subject);
    }
    DovecotServer server;
    server.AddMailbox("ann", "secret", messages);
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.SetNumber(settings::kCheckEmail, 1);
    s.SetNumber(settings::kShortInterval, 1);
    s.Run([&](Scenario& s) {
        Connect(s);
        s.Advance(62000);
        const std::string summary = Summary(server, "ann", lines);
        ASSERT_GT(summary.size(), 9000u);
        EXPECT_EQ(s.dlg().m_mailSummary, summary);
        ASSERT_NE(NoticeWindow(s), nullptr);
        EXPECT_EQ(s.dlg().m_notice->m_text, summary);
    });
}

TEST(BackgroundCheck, TheBalloonCutsALongTextBetweenCharacters) {
    Scenario s;
    Configure(s, nullptr, {});
    s.Run([](Scenario& s) {
        // "1 message, the first from Ann " and then two-byte letters: the
        // balloon's 255 bytes would end in the middle of one.
        std::string subject;
        for (int i = 0; i < 200; ++i) subject += "\xC3\xA9";
        s.dlg().ShowMailBalloon(kAnnSummaryHead + "host ann\r\nAnn " + subject + " size 9\r\n");
        auto tray = win::GetTrayIcon(s.dlg().m_hWnd, ids::kIcon);
        ASSERT_TRUE(tray);
        const std::string expected = "1 message, the first from Ann " + subject.substr(0, 224);
        EXPECT_EQ(tray->balloonText, expected);
    });
}

}  // namespace
