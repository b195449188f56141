// The check-now dialog on the test clock with the simulated line and a real
// Dovecot: online, offline (it dials, and hangs up when nothing was found),
// while the main window dials, with a dial that fails, with a server that
// refuses; Cancel only hides it; its result keeps the next background check
// quiet.
#include <QTimer>

#include "MailScenario.h"
#include "ScriptedServer.h"
#include "mail/CheckMailDlg.h"
#include "platform/win/TrayControl.h"
#include "platform/win/Window.h"

namespace {

using namespace mail_test;

HWND Dialog(Scenario& s) {
    return s.dlg().m_checkMailDlg ? s.dlg().m_checkMailDlg->m_hWnd : nullptr;
}

// Steps until the dialog says it is done, or ten simulated seconds pass.
void UntilDone(Scenario& s) {
    clk::Ms limit = s.clock().Now() + 60000;
    while (Text(Dialog(s), IDOK) != "OK" && s.clock().Step(limit)) {
    }
    ASSERT_EQ(Text(Dialog(s), IDOK), "OK") << Text(Dialog(s), ids::kMailText);
}

std::string Head(const std::string& address, const std::string& login) {
    return address + " " + login + " ... ";
}

TEST(CheckNow, OnlineShowsItsProgressAndKeepsTheNextBackgroundCheckQuiet) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {kAnn1, kAnn2});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.SetNumber(settings::kShortInterval, 1);
    s.Run([&](Scenario& s) {
        Connect(s);
        s.Command(ids::kCmdCheckNow);
        HWND dialog = Dialog(s);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(::IsWindowVisible(dialog));
        EXPECT_EQ(Text(dialog, ids::kCheckStatus), "Hold on, checking Email ...");
        s.Advance(1250);
        EXPECT_EQ(s.dlg().m_checkMailDlg->m_worker, nullptr);
        s.Advance(100);  // 1.3 s: timer 1, then the first tick of timer 2
        EXPECT_NE(s.dlg().m_checkMailDlg->m_worker, nullptr);
        auto tray = win::GetTrayIcon(s.dlg().m_hWnd, ids::kIcon);
        ASSERT_TRUE(tray);
        EXPECT_EQ(tray->tip, "QuorLine Checking Email");
        UntilDone(s);
        EXPECT_EQ(win::GetTrayIcon(s.dlg().m_hWnd, ids::kIcon)->tip, "QuorLine Online");
        const std::string lines =
            Line("Ann <ann@example.org>", "First") + Line("Bob <bob@example.net>", "Second");
        EXPECT_EQ(Text(dialog, ids::kMailText), Head(server.address(), "ann") + "2 new Email.\r\n" + lines);
        EXPECT_EQ(Text(dialog, ids::kCheckStatus), "Finished.");
        EXPECT_EQ(s.dlg().m_checkMailDlg->m_count, 2);
        const std::string summary = "On Server: " + server.address() + " ann\r\n" + lines + "\r\n";
        EXPECT_EQ(s.dlg().m_lastMailSummary, summary);
        EXPECT_TRUE(LineUp());
        EXPECT_EQ(s.dlg().m_notice, nullptr);
        EXPECT_EQ(win::BeepCount(), 0);  // the dialog neither beeps nor opens a notice

        // The background check right after finds the same mail: no notice.
        s.Command(ids::kCmdEnableCheck);
        s.Advance(62000);
        EXPECT_EQ(Count(s.Log(), " Check Email\r\n"), 1);
        EXPECT_EQ(s.dlg().m_mailSummary, summary);
        EXPECT_EQ(s.dlg().m_notice, nullptr);
        EXPECT_EQ(win::BeepCount(), 0);
    });
}

struct OfflineCase {
    const char* name;
    bool mail;    // the mailbox holds a message
    bool cancel;  // Cancel is clicked as soon as the dialog shows
};

class CheckNowOffline : public testing::TestWithParam<OfflineCase> {};

TEST_P(CheckNowOffline, DialsChecksAndHangsUpOnlyWhenNothingWasFound) {
    const OfflineCase c = GetParam();
    DovecotServer server;
    server.AddMailbox("ann", "secret", c.mail ? std::vector<std::string>{kAnn1} : std::vector<std::string>{});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.SetString("launch1", "/bin/true");
    s.Run([&](Scenario& s) {
        s.Command(ids::kCmdCheckNow);
        HWND dialog = Dialog(s);
        if (c.cancel) {
            ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            EXPECT_FALSE(::IsWindowVisible(dialog));
            EXPECT_TRUE(::IsWindow(dialog));
        }
        s.Advance(400);
        EXPECT_EQ(Text(dialog, ids::kCheckStatus), "Hold on, connecting to Internet ...");
        EXPECT_TRUE(s.dlg().m_checkNowDial);
        UntilDone(s);
        s.Advance(4000);  // a hang-up's pause
        EXPECT_EQ(
            Text(dialog, ids::kMailText),
            Head(server.address(), "ann") +
                (c.mail ? "1 new Email.\r\n" + Line("Ann <ann@example.org>", "First") : "no new Email.\r\n"));
        EXPECT_EQ(s.Log().find("Launching"), std::string::npos);
        EXPECT_EQ(LineUp(), c.mail);
        EXPECT_EQ(Count(s.Log(), "Disconnect.\r\n"), c.mail ? 0 : 1);
        EXPECT_FALSE(s.Ended());
        // Once the check is over the flags are down: the user's own
        // "Disconnect and Exit" ends the program again.
        EXPECT_FALSE(s.dlg().m_checkNowDial);
        s.Command(ids::kCmdDisconnectExit);
    });
    EXPECT_TRUE(s.EndedItself());
}

INSTANTIATE_TEST_SUITE_P(Mail, CheckNowOffline,
                         testing::Values(OfflineCase{"NothingFoundHangsUp", false, false},
                                         OfflineCase{"CancelHidesAndTheHangUpStillComes", false, true},
                                         OfflineCase{"MailKeepsTheLineUp", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckNow, WhileTheMainWindowDialsItWaitsForThatDialAndNeverHangsUp) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.Run([&](Scenario& s) {
        s.Click(ids::kStart);
        s.Advance(400);
        ASSERT_TRUE(s.dlg().m_dialing);
        s.Command(ids::kCmdCheckNow);
        UntilDone(s);
        s.Advance(4000);
        EXPECT_FALSE(s.dlg().m_checkMailDlg->m_dialedHere);
        EXPECT_EQ(Count(s.Log(), "Dialing "), 1);
        EXPECT_EQ(Text(Dialog(s), ids::kMailText), Head(server.address(), "ann") + "no new Email.\r\n");
        EXPECT_TRUE(LineUp());
        EXPECT_EQ(s.Log().find("Disconnect."), std::string::npos);
    });
}

TEST(CheckNow, ADialThatFailsSaysSo) {
    Scenario s;
    Configure(s, nullptr, {"127.0.0.1:1 ann secret"}, "calls = hardware-failure\n");
    s.Run([](Scenario& s) {
        s.Command(ids::kCmdCheckNow);
        UntilDone(s);
        EXPECT_EQ(Text(Dialog(s), ids::kMailText), "Cannot connect, try again later.");
        EXPECT_EQ(s.dlg().m_checkMailDlg->m_worker, nullptr);
        EXPECT_FALSE(s.dlg().m_checkNowDial);
    });
}

TEST(CheckNow, AServerThatRefusesOrCannotCountIsFailedAndTheOthersGoOn) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {kAnn1});
    Start(server);
    // Takes the login, then cannot count.
    ScriptedServer broken;
    broken.On("USER cid", "+OK\r\n");
    broken.On("PASS pw", "+OK\r\n");
    broken.On("STAT", "-ERR mailbox locked\r\n");
    broken.On("QUIT", "+OK\r\n");
    // Claims far more messages than it lists: failed, and its claim is not shown.
    ScriptedServer claiming;
    claiming.On("USER cid", "+OK\r\n");
    claiming.On("PASS pw", "+OK\r\n");
    claiming.On("STAT ", "+OK 2147483647 0\r\n");
    claiming.On("LIST", "+OK\r\n1 100\r\n.\r\n");
    Scenario s;
    Configure(s, &server,
              {"@ ann secret", "@ bob wrong", broken.address() + " cid pw", claiming.address() + " cid pw",
               "@ ann secret"});
    s.Run([&](Scenario& s) {
        Connect(s);
        s.dlg().m_lastMailSummary = "older";
        s.Command(ids::kCmdCheckNow);
        UntilDone(s);
        const std::string found = "1 new Email.\r\n" + Line("Ann <ann@example.org>", "First");
        EXPECT_EQ(Text(Dialog(s), ids::kMailText),
                  Head(server.address(), "ann") + found + Head(server.address(), "bob") + "Failed.\r\n" +
                      Head(broken.address(), "cid") + "Failed.\r\n" + Head(claiming.address(), "cid") +
                      "Failed.\r\n" + Head(server.address(), "ann") + found);
        EXPECT_EQ(s.dlg().m_lastMailSummary, "");
    });
}

TEST(CheckNow, ReopeningReplacesTheDialogAndTheOldWorkerWritesToTheNewOne) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {kAnn1});
    Start(server);
    Scenario s;
    Configure(s, &server, {"@ ann secret"});
    s.Run([&](Scenario& s) {
        Connect(s);
        s.Command(ids::kCmdCheckNow);
        HWND first = Dialog(s);
        s.Command(ids::kCmdCheckNow);
        EXPECT_FALSE(::IsWindow(first));
        ASSERT_NE(Dialog(s), first);
        UntilDone(s);
        EXPECT_EQ(Text(Dialog(s), ids::kCheckStatus), "Finished.");
    });
}

TEST(CheckNow, TheWorkerStopsWhenTheDialogIsGone) {
    // A server slow to greet: the dialog goes while the worker waits for it.
    ScriptedServer slow;
    slow.SendBytewise();
    slow.Greet("+OK " + std::string(300, '.') + "\r\n");
    slow.On("USER ann", "+OK\r\n");
    slow.On("PASS pw", "+OK\r\n");
    for (const char* stat : {"STAT", "STAT "}) slow.On(stat, "+OK 2 100\r\n");
    for (const char* quit : {"QUIT", "QUIT "}) slow.On(quit, "+OK\r\n");
    ScriptedServer next;
    Scenario s;
    Configure(s, nullptr, {slow.address() + " ann pw", next.address() + " bob pw"});
    s.Run([&](Scenario& s) {
        Connect(s);
        s.Command(ids::kCmdCheckNow);
        s.Advance(1250);
        // Real time: this runs while the clock waits for the worker.
        QTimer::singleShot(150, [&s] {
            delete s.dlg().m_checkMailDlg;
            s.dlg().m_checkMailDlg = nullptr;
        });
        s.Advance(100);
        EXPECT_EQ(s.dlg().m_checkMailDlg, nullptr);
        // It ended its conversation and read no message.
        std::vector<std::string> received = slow.Received();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back().rfind("QUIT", 0), 0u);
        for (const std::string& command : received) EXPECT_NE(command.rfind("TOP", 0), 0u) << command;
        EXPECT_EQ(next.Connections(), 0);
    });
}

}  // namespace
