// Login asks the Remote Access service whether the configured entry is
// connected before it sends anything; and a client without a socket says so.
#include <sys/resource.h>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "ScriptedServer.h"
#include "mail/Pop3Client.h"
#include "platform/ras/Service.h"
#include "settings/Registry.h"
#include "support/ModalRecorder.h"

namespace {

// The simulated line's phonebook beside this process's private hive, and the
// configured entry in the settings.
void SetUpLine() {
    const std::string hive = std::getenv("QUORLINE_HIVE");
    std::ofstream(hive.substr(0, hive.find_last_of('/')) + "/simulated-line.conf")
        << "[Test ISP]\nnumber = 555-0100\ncalls = connect\nanswer-after = 0\n";
    CRegistry("Software\\Kelvane Software\\QuorLine", HKEY_CURRENT_USER)
        .WriteString("connection", "Test ISP");
}

// Logs in on a worker thread, as the mail checks do, while this (window)
// thread keeps handling messages.
BOOL LoginOnWorker(const ScriptedServer& server) {
    std::atomic<int> result{-1};
    std::thread worker([&] {
        CPop3Client client;
        client.SetReplyTimeLimit(2000);
        result = client.Login(server.address(), 110, "ann", "secret");
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (result < 0 && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    return result;
}

void Script(ScriptedServer& server) {
    server.On("USER ann", "+OK\r\n");
    server.On("PASS secret", "+OK Logged in.\r\n");
}

TEST(Pop3Line, LogsInWhenTheConfiguredEntryIsConnected) {
    SetUpLine();
    HRASCONN handle = 0;
    ASSERT_EQ(ras::Service::Get().Connect("Test ISP", "", &handle), 0u);
    ScriptedServer server;
    Script(server);
    ModalRecorder modals;
    EXPECT_TRUE(LoginOnWorker(server));
    EXPECT_EQ(server.Received(), (std::vector<std::string>{"CAPA", "USER ann", "PASS secret"}));
    EXPECT_TRUE(modals.boxTexts().empty());
}

TEST(Pop3Line, SendsNothingWhenTheLineIsDown) {
    SetUpLine();
    ScriptedServer server;
    Script(server);
    ModalRecorder modals;
    EXPECT_FALSE(LoginOnWorker(server));
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_TRUE(modals.boxTexts().empty());
}

TEST(Pop3Line, AClientWithoutASocketSaysSoAndCannotLogIn) {
    ScriptedServer server;
    Script(server);
    ModalRecorder modals;
    CPop3Client{};  // one made beforehand, so that nothing but the socket needs a file below
    // No descriptor left for the socket while the client is made.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit none = old;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    auto client = std::make_unique<CPop3Client>();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    ASSERT_EQ(modals.boxes().size(), 1u);
    const modal::Event box = modals.boxes()[0];
    EXPECT_EQ(box.text, "Cant create socket!");
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.style, MB_OK);
    EXPECT_EQ(box.owner, nullptr);
    client->SetLineCheck([] { return TRUE; });
    EXPECT_FALSE(client->Login(server.address(), 110, "ann", "secret"));
    EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
