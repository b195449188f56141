// The POP3 client against a real server: a private Dovecot started for this
// test process, with mailboxes filled beforehand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DovecotServer.h"
#include "MailboxReading.h"
#include "mail/Pop3Client.h"

namespace {

using Lines = std::vector<std::string>;

// The size is not stored: Expected adds it from the length of the text.
struct Mail {
    std::string text;
    std::string shown;  // "from|subject" as the callers read them
};

// The last line gets its CR LF too. The tests compare text.size() with the size the server
// reports, so each byte counts.
std::string Crlf(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Built on the first call and shared afterwards. The second message has a subject folded over
// three lines, each fold read as one space. In the third, the two bytes of one letter, C3 and 9F,
// are split between two encoded words, so they must be joined before the text is decoded. The last
// has no subject, and its body holds header-like lines and a lone dot that must not end the reply.
const std::vector<Mail>& AnnsMail() {
    static const std::vector<Mail> mail = {
        {Crlf({"Return-Path: <ann@example.org>", "From: Ann Example <ann@example.org>", "To: you@example.org",
               "Subject: Hello there", "Date: Mon, 4 Mar 2024 10:00:00 +0100", "", "Hi."}),
         "Ann Example <ann@example.org>|Hello there"},
        {Crlf({"From: Bob <bob@example.net>", "Subject: A subject that is long enough", " to be folded",
               "\tover three lines", "", "Body"}),
         "Bob <bob@example.net>|A subject that is long enough to be folded over three lines"},
        {Crlf({"From: =?ISO-8859-1?Q?J=F6rg_M=FCller?= <jm@example.de>",
               "Subject: =?UTF-8?Q?Gr=C3=BC=C3?= =?UTF-8?Q?=9Fe_aus_K=C3=B6ln?=", "", "Tsch\xC3\xBCss"}),
         "J\xC3\xB6rg M\xC3\xBCller <jm@example.de>|Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln"},
        {Crlf({"from: carol@example.com", "subject: quiet please", "", "..."}),
         "carol@example.com|quiet please"},
        {Crlf({"From: Dave <dave@example.com>", "To: you@example.org", "", "Subject: not a header",
               "From: Mallory", ".", "..", "1234 octets"}),
         "Dave <dave@example.com>|"},
    };
    return mail;
}

// Gives the same text for the same n, so a test can call it again to work out the expected size.
// The body length runs from 0 to 49, which makes sizes differ: message 1 has 33 + 20 + 2 + 3 = 58
// bytes.
std::string ManyMessage(int n) {
    return Crlf({"From: Sender " + std::to_string(n) + " <s" + std::to_string(n) + "@example.org>",
                 "Subject: Message " + std::to_string(n), "", std::string(n % 50, 'x')});
}

constexpr int kMany = 300;

// One server serves the whole suite, since the tests only read the mailboxes and do not depend on
// their order.
class Pop3Dovecot : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_server = new DovecotServer;
        std::vector<std::string> anns, many;
        for (const Mail& m : AnnsMail()) anns.push_back(m.text);
        for (int n = 1; n <= kMany; ++n) many.push_back(ManyMessage(n));
        s_server->AddMailbox("ann", "secret", anns);
        s_server->AddMailbox("many", "hundreds", many);
        // The result is kept instead of checked here, so that SetUp can fail each test with the
        // server's error.
        s_started = s_server->Start(s_error);
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    // A fatal failure here keeps the test body from running against a server that did not start.
    void SetUp() override { ASSERT_TRUE(s_started) << s_error; }

    // Returns null after recording the failure, so callers must check the pointer before using it.
    // ASSERT_TRUE would not compile here, because it needs a function that returns void.
    static std::unique_ptr<CPop3Client> LoggedIn(const char* user, const char* password) {
        auto client = std::make_unique<CPop3Client>();
        client->SetLineCheck([] { return TRUE; });
        client->SetReplyTimeLimit(5000);
        if (!client->Login(s_server->address(), 110, user, password)) {
            ADD_FAILURE() << "login as " << user << " failed; server log:\n" << s_server->Log();
            return nullptr;
        }
        return client;
    }

    static inline DovecotServer* s_server = nullptr;
    static inline bool s_started = false;
    static inline std::string s_error;
};

Lines Expected(const std::vector<Mail>& mail) {
    Lines expected;
    for (const Mail& m : mail) expected.push_back(m.shown + "|" + std::to_string(m.text.size()));
    return expected;
}

TEST_F(Pop3Dovecot, ReadsTheSenderSubjectAndSizeOfEveryMessage) {
    auto client = LoggedIn("ann", "secret");
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->Stat());
    EXPECT_EQ(client->GetMessageCount(), static_cast<int>(AnnsMail().size()));
    EXPECT_EQ(ReadMailbox(*client), Expected(AnnsMail()));
    EXPECT_TRUE(client->Quit());
    EXPECT_FALSE(client->Stat()) << "QUIT closes the connection";
}

TEST_F(Pop3Dovecot, ReadsAMailboxOfHundredsOfMessages) {
    auto client = LoggedIn("many", "hundreds");
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->Stat());
    ASSERT_EQ(client->GetMessageCount(), kMany);
    Lines expected;
    for (int n = 1; n <= kMany; ++n) {
        expected.push_back("Sender " + std::to_string(n) + " <s" + std::to_string(n) +
                           "@example.org>|Message " + std::to_string(n) + "|" +
                           std::to_string(ManyMessage(n).size()));
    }
    EXPECT_EQ(ReadMailbox(*client), expected);
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3Dovecot, ASecondCheckOfAnUnchangedMailboxShowsTheSameByteForByte) {
    // Declared outside the loop because it must outlive both clients: the second visit is a new
    // connection that finds what the first one stored.
    CHeaderCache cache;
    Lines read[2];
    for (Lines& r : read) {
        auto client = LoggedIn("many", "hundreds");
        ASSERT_TRUE(client);
        client->SetHeaderCache(&cache);
        ASSERT_TRUE(client->Stat());
        r = ReadMailbox(*client);
        EXPECT_TRUE(client->Quit());
    }
    // Still one entry for each message after two visits, so the second added none.
    EXPECT_EQ(cache.size(), static_cast<size_t>(kMany));
    EXPECT_EQ(read[1], read[0]);
    // Without this, two empty readings would also count as equal.
    EXPECT_EQ(read[0].size(), static_cast<size_t>(kMany));
}

TEST_F(Pop3Dovecot, AWrongPasswordOrUnknownUserFailsLogin) {
    // LoggedIn is no use here, as it reports a refused login as a test failure.
    for (auto [user, password] : {std::pair{"ann", "wrong"}, std::pair{"nobody-here", "secret"}}) {
        CPop3Client client;
        client.SetLineCheck([] { return TRUE; });
        client.SetReplyTimeLimit(5000);
        EXPECT_FALSE(client.Login(s_server->address(), 110, user, password)) << user;
    }
}

TEST_F(Pop3Dovecot, TwoWorkersReadTheSameMailboxAtOnce) {
    Lines read[2];
    std::thread workers[2];
    for (int i = 0; i < 2; ++i) {
        // Each worker writes only its own element, with i captured by value, so no lock is needed.
        // A worker that cannot log in leaves its element empty, and the comparison after the join
        // then fails.
        workers[i] = std::thread([&read, i] {
            auto client = LoggedIn("ann", "secret");
            if (client && client->Stat()) read[i] = ReadMailbox(*client);
            if (client) client->Quit();
        });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(read[0], Expected(AnnsMail()));
    EXPECT_EQ(read[1], Expected(AnnsMail()));
}

}  // namespace
