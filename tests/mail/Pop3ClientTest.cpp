// The POP3 conversation against a scripted server: the callers' sequence,
// replies in pieces, refusals, replies that are cut off, silent or not POP3,
// and the commands that are never sent.
#include "mail/Pop3Client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MailboxReading.h"
#include "ScriptedServer.h"

namespace {

using Then = ScriptedServer::Then;
using Lines = std::vector<std::string>;

// Short, so that the cases with a silent server finish quickly. Tests in which the time limit must
// not be what ends the reply pass a larger one to NewClient.
constexpr DWORD kLimitMs = 300;
// Marks, inside a scripted reply, where one piece ends and the next begins. It is not part of the
// text the client should see.
const std::string kPiece(1, ScriptedServer::kPiece);

// Message 1 gives its size in the status line; message 2 does not, so its
// size comes from LIST. Pieces end where the reply might seem to end.
const std::string kFirst = TopReply({"+OK 120 octets", "From: Ann <ann@example.org>", "Subject: Hello", "",
                                     "Thanks." + kPiece, "More text", "."});
// Full of decoys: the octets in X-Note are not the size, the sender is not Return-Path, and the
// From and Subject after the blank line belong to the body. The lines that begin with several dots
// must not be taken for the single dot that ends the reply.
const std::string kSecond = TopReply({"+OK", "Return-Path: <bob@example.net>", "X-Note: 99 octets",
                                      "subject: Re: =?UTF-8?Q?caf=C3=A9?=", "FROM: Bob", "", "From: Mallory",
                                      "Subject: fake", "..", "...stuffed" + kPiece, "."});
// In the format of ReadMailbox. The 120 comes from the status line of message 1 and the 170 from
// the answer to LIST 2.
const Lines kMailbox = {"Ann <ann@example.org>|Hello|120", "Bob|Re: caf\xC3\xA9|170"};

std::string Whole(std::string text) {
    std::erase(text, ScriptedServer::kPiece);
    return text;
}

// Scripts a conversation that succeeds. A test calls On again afterwards to replace a single
// reply, so this has to run first. STAT and QUIT are matched with a trailing blank because that is
// how the client sends them. With pieces false the markers are removed from the replies.
void Standard(ScriptedServer& server, bool pieces = true) {
    auto as = [&](const std::string& text) { return pieces ? text : Whole(text); };
    server.On("USER ann", "+OK\r\n");
    server.On("PASS secret", as("+OK Logged" + kPiece + " in.\r\n"));
    server.On("STAT ", as("+OK 2" + kPiece + " 300\r\n"));
    server.On("TOP 1 20", as(kFirst));
    server.On("TOP 2 20", as(kSecond));
    server.On("LIST 2", "+OK 2 170\r\n");
    server.On("QUIT ", "+OK bye\r\n");
}

// The line check is answered with TRUE so that no dialled connection is needed, and no header
// cache is set. The client is held by pointer so that a test can destroy it before it looks at
// what the server received.
std::unique_ptr<CPop3Client> NewClient(DWORD limitMs = kLimitMs) {
    auto client = std::make_unique<CPop3Client>();
    client->SetLineCheck([] { return TRUE; });
    client->SetReplyTimeLimit(limitMs);
    client->SetHeaderCache(nullptr);
    return client;
}

// The result is that of Login alone; Stat, Top and Quit are left to the test, which calls them on
// the same client in that order.
BOOL LogIn(CPop3Client& client, const ScriptedServer& server, const CString& user = "ann",
           const CString& password = "secret") {
    return client.Login(server.address(), 110, user, password);
}

// The same script is sent in three ways and must give the same mailbox and the same commands, so
// the parser may not rely on a read ending where a line or a reply ends.
TEST(Pop3Client, ReadsTheMailboxHoweverTheRepliesArrive) {
    enum class Delivery { Whole, InPieces, Bytewise };
    for (Delivery delivery : {Delivery::Whole, Delivery::InPieces, Delivery::Bytewise}) {
        SCOPED_TRACE(static_cast<int>(delivery));
        ScriptedServer server;
        Standard(server, delivery != Delivery::Whole);
        if (delivery == Delivery::Bytewise) server.SendBytewise();
        auto client = NewClient(5000);  // a byte every few milliseconds takes its time
        ASSERT_TRUE(LogIn(*client, server));
        ASSERT_TRUE(client->Stat());
        EXPECT_EQ(client->GetMessageCount(), 2);
        EXPECT_EQ(ReadMailbox(*client), kMailbox);
        EXPECT_TRUE(client->Quit());
        // The exact list also shows when sizes are asked for: LIST 2 follows TOP 2, but no LIST 1
        // is sent, since message 1 gave its size in the status line. The bare LIST appears only in
        // conversations that include a Stat.
        EXPECT_EQ(server.Received(), (Lines{"CAPA", "USER ann", "PASS secret", "STAT ", "LIST", "TOP 1 20",
                                            "TOP 2 20", "LIST 2", "QUIT "}));
    }
}

// Each row changes one reply of the standard script and lists every command that may still be
// sent. The greeting is judged more strictly than the reply to USER: an empty line ends the login
// as a greeting, but after USER the client goes on to the password.
TEST(Pop3Client, LoginFailsOnARefusalOrAMissingReply) {
    struct Case {
        const char* what;
        std::function<void(ScriptedServer&)> script;
        BOOL loggedIn;
        Lines received;
    } cases[] = {
        {"-ERR greeting", [](ScriptedServer& s) { s.Greet("-ERR go away\r\n"); }, FALSE, {}},
        {"-ERR to USER",
         [](ScriptedServer& s) { s.On("USER ann", "-ERR who?\r\n"); },
         FALSE,
         {"CAPA", "USER ann"}},
        {"-ERR to PASS",
         [](ScriptedServer& s) { s.On("PASS secret", "-ERR [AUTH] Authentication failed.\r\n"); },
         FALSE,
         {"CAPA", "USER ann", "PASS secret"}},
        {"closed before the greeting", [](ScriptedServer& s) { s.Greet("", Then::Close); }, FALSE, {}},
        {"silent greeting", [](ScriptedServer& s) { s.Greet("", Then::Silence); }, FALSE, {}},
        // No answer to CAPA is not "no capabilities": the login name is never sent.
        {"silent to CAPA", [](ScriptedServer& s) { s.On("CAPA", "", Then::Silence); }, FALSE, {"CAPA"}},
        {"greeting cut short", [](ScriptedServer& s) { s.Greet("+OK rea", Then::Close); }, FALSE, {}},
        {"closed after USER",
         [](ScriptedServer& s) { s.On("USER ann", "", Then::Close); },
         FALSE,
         {"CAPA", "USER ann"}},
        {"odd but not refused",
         [](ScriptedServer& s) { s.On("USER ann", "\r\n"); },
         TRUE,
         {"CAPA", "USER ann", "PASS secret"}},
        // Another service on the port gets neither the login name nor the password.
        {"IMAP greeting", [](ScriptedServer& s) { s.Greet("* OK IMAP4rev1 ready\r\n"); }, FALSE, {}},
        {"empty greeting", [](ScriptedServer& s) { s.Greet("\r\n"); }, FALSE, {}},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Standard(server);
        c.script(server);
        auto client = NewClient();
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(LogIn(*client, server), c.loggedIn) << c.what;
        // Well above the 300 ms limit for a reply, to allow for a slow machine, yet it still
        // catches a login that hangs on a silent server.
        EXPECT_LT(SecondsSince(start), 5.0) << c.what;
        client.reset();
        // Compared after the client is gone, so anything sent on the way out would count. The row
        // that logs in shows that destroying a client sends no QUIT.
        EXPECT_EQ(server.Received(), c.received) << c.what;
    }
}

// The greeting comes from an unknown service, so the quoted part loses its escape sequences,
// including the whole window title, along with control characters and invalid bytes. The tab goes
// without leaving a blank, which is why red and bell run together, while the valid two-byte
// character at the end stays.
TEST(Pop3Client, AGreetingThatIsNotPop3IsQuotedAsPlainTextAndGetsNothing) {
    struct Case {
        std::string greeting;
        const char* reason;
    } cases[] = {
        {"* OK IMAP4rev1 ready", "the server's greeting is not POP3: * OK IMAP4rev1 ready"},
        {"SSH-2.0-Server\x1b]0;owned\x07\x1b[2J\x1b[31m red\x1b[0m\tbell\x07 \xff\xc3(\xc2\x9b ok \xc3\xa9",
         "the server's greeting is not POP3: SSH-2.0-Server redbell ( ok \xc3\xa9"},
        {std::string(300, 'e') + "\xc3\xa9", nullptr},
        {"-ERR busy", "the server refused the connection"},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Standard(server);
        server.Greet(c.greeting + "\r\n");
        auto client = NewClient();
        EXPECT_FALSE(LogIn(*client, server));
        // A null reason stands for the long greeting: of its 300 letters only the first 120 are
        // quoted.
        const std::string quoted =
            c.reason ? c.reason : "the server's greeting is not POP3: " + std::string(120, 'e');
        EXPECT_EQ(client->GetFailureReason(), quoted);
        client.reset();
        EXPECT_EQ(server.Received(), Lines{});
    }
}

// A failed Stat does not always end the conversation. 3000000000 does not fit a 32-bit signed int,
// so the count is refused and stays 0, but the reply was still POP3 and QUIT can follow. After the
// HTTP line the client can no longer match replies to commands, so Quit fails without sending
// anything.
TEST(Pop3Client, StatCountsOrFails) {
    struct Case {
        const char* reply;
        BOOL ok;
        int count;
        BOOL inStep;  // whether the conversation can go on
    } cases[] = {
        {"+OK 2 300", TRUE, 2, TRUE},
        {"+OK", TRUE, 0, TRUE},
        {"+OK 3000000000 1", FALSE, 0, TRUE},
        {"-ERR mailbox busy", FALSE, 0, TRUE},
        {"HTTP/1.0 400 Bad Request", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Standard(server);
        server.On("STAT ", std::string(c.reply) + "\r\n");
        auto client = NewClient();
        ASSERT_TRUE(LogIn(*client, server));
        EXPECT_EQ(client->Stat(), c.ok) << c.reply;
        EXPECT_EQ(client->GetMessageCount(), c.count) << c.reply;
        EXPECT_EQ(client->Quit(), c.inStep) << c.reply;
        client.reset();
        EXPECT_EQ(server.Received().back(), c.inStep ? "QUIT " : "STAT ") << c.reply;
    }
}

TEST(Pop3Client, RefusedTopAndQuitKeepTheConversationInStep) {
    ScriptedServer server;
    Standard(server);
    server.On("TOP 1 20", "-ERR no such message\r\n");
    server.On("QUIT ", "-ERR not now\r\n");
    auto client = NewClient();
    ASSERT_TRUE(LogIn(*client, server));
    ASSERT_TRUE(client->Stat());
    // A refused Top must not touch the three fields. Callers that reuse a client have to empty
    // them first, as ReadMailbox does, or they would show the previous message again.
    client->m_from = client->m_subject = client->m_size = "before";
    EXPECT_FALSE(client->Top(1, 20));
    EXPECT_EQ(client->m_from + client->m_subject + client->m_size, "beforebeforebefore");
    // Succeeds only if the refusal was read to its end and no further; otherwise this Top would
    // get the wrong reply.
    ASSERT_TRUE(client->Top(2, 20));
    EXPECT_EQ(client->m_from + "|" + client->m_subject + "|" + client->m_size, kMailbox[1]);
    EXPECT_FALSE(client->Quit());
    EXPECT_TRUE(client->Stat()) << "the socket stays open after a refused QUIT";
}

TEST(Pop3Client, ACutSilentOrForeignTopReplyFailsAndEndsTheConversation) {
    // A single line of 1,126,400 bytes without an end, which passes the limit for a line. The
    // replies built from many short lines keep within that limit and pass the one for the whole
    // reply instead.
    const std::string huge = "+OK\r\n" + std::string(1100 * 1024, 'x');
    std::string manyLines = "+OK\r\n";
    while (manyLines.size() <= CPop3Client::kLargestReply)
        manyLines += "X-Padding: " + std::string(90, 'x') + "\r\n";
    // The body after the header block is read only for its end, within the
    // same limits.
    const std::string headers = "+OK\r\nFrom: Ann\r\n\r\n";
    const std::string hugeBody = headers + std::string(1100 * 1024, 'x');
    std::string longBody = headers;
    while (longBody.size() <= CPop3Client::kLargestReply) longBody += std::string(90, 'x') + "\r\n";
    const char* noAnswer = "the server did not answer in time or closed the connection";
    struct Case {
        const char* what;
        std::string reply;
        Then then;
        DWORD limitMs;
        const char* reason;
    } cases[] = {
        {"silent", "", Then::Silence, kLimitMs, noAnswer},
        {"silent in the middle", "+OK\r\nFrom: Ann\r\n", Then::Silence, kLimitMs, noAnswer},
        {"closed in the middle", "+OK\r\nFrom: Ann\r\nSubj", Then::Close, kLimitMs, noAnswer},
        {"closed before the end line", "+OK\r\nFrom: Ann\r\n\r\n", Then::Close, kLimitMs, noAnswer},
        {"not POP3", "HTTP/1.0 400 Bad Request\r\n\r\n", Then::Continue, kLimitMs,
         "the server's reply is not POP3"},
        {"a line longer than any TOP reply", huge, Then::Silence, 10000,
         "the server sent a line longer than the limit of 1 MB"},
        {"more lines than any TOP reply", manyLines, Then::Silence, 10000,
         "the server sent a reply longer than the limit of 1 MB"},
        {"silent in the body", headers + "Hi.\r\n", Then::Silence, kLimitMs, noAnswer},
        {"closed in the body", headers + "Hi.\r\n.", Then::Close, kLimitMs, noAnswer},
        {"a body line longer than any TOP reply", hugeBody, Then::Silence, 10000,
         "the server sent a line longer than the limit of 1 MB"},
        {"a body longer than any TOP reply", longBody, Then::Silence, 10000,
         "the server sent a reply longer than the limit of 1 MB"},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Standard(server);
        server.On("TOP 1 20", c.reply, c.then);
        auto client = NewClient(c.limitMs);
        ASSERT_TRUE(LogIn(*client, server));
        client->m_from = client->m_subject = client->m_size = "before";
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client->Top(1, 20)) << c.what;
        double took = SecondsSince(start);
        // For the oversized replies this bound proves the cause: the server falls silent
        // afterwards and the time limit is 10 seconds, so a failure within 5 must come from the
        // size limit.
        EXPECT_LT(took, 5.0) << c.what;
        // The silent rows with the short limit must really have waited for it. The 10 ms taken off
        // allow for timer rounding, so 0.29 s is enough.
        if (c.then == Then::Silence && c.limitMs == kLimitMs) {
            EXPECT_GE(took, kLimitMs / 1000.0 - 0.01) << c.what;
        }
        EXPECT_EQ(client->m_from + client->m_subject + client->m_size, "beforebeforebefore") << c.what;
        EXPECT_EQ(client->GetFailureReason(), c.reason) << c.what;
        // Whatever arrives later belongs to no command: nothing more is asked.
        EXPECT_FALSE(client->Top(2, 20)) << c.what;
        EXPECT_FALSE(client->Quit()) << c.what;
        client.reset();
        EXPECT_EQ(server.Received(), (Lines{"CAPA", "USER ann", "PASS secret", "TOP 1 20"})) << c.what;
    }
}

// The size is optional: Top succeeds in every row, even when LIST is refused, answers for message
// 2 instead of 1, or stays silent. Only the silence breaks the conversation, because a late answer
// could be taken for the reply to QUIT. The octets in the header and the body must never be used.
TEST(Pop3Client, TakesTheSizeFromTheStatusLineOrElseFromList) {
    struct Case {
        const char* status;
        const char* list;  // null: LIST must not be sent
        Then listThen;
        const char* size;
        BOOL inStep;
    } cases[] = {
        {"+OK 1234 octets", nullptr, Then::Continue, "1234", TRUE},
        {"+OK message follows (567 octets)", nullptr, Then::Continue, "567", TRUE},
        {"+OK", "+OK 1 890", Then::Continue, "890", TRUE},
        {"+OK", "-ERR no such message", Then::Continue, "", TRUE},
        {"+OK", "+OK 2 890", Then::Continue, "", TRUE},
        {"+OK", "", Then::Silence, "", FALSE},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Standard(server);
        server.On("TOP 1 20", TopReply({c.status, "From: Ann", "X-Note: 99 octets", "", "12 octets", "."}));
        // An empty list text gets no line end, so the silent row sends nothing at all.
        if (c.list) server.On("LIST 1", c.list + std::string(c.list[0] ? "\r\n" : ""), c.listThen);
        auto client = NewClient();
        ASSERT_TRUE(LogIn(*client, server));
        EXPECT_TRUE(client->Top(1, 20)) << c.status;
        EXPECT_EQ(client->m_from, "Ann") << c.status;
        EXPECT_EQ(client->m_size, c.size) << c.status;
        EXPECT_EQ(client->Quit(), c.inStep) << c.status;
        client.reset();
        Lines expected = {"CAPA", "USER ann", "PASS secret", "TOP 1 20"};
        if (c.list) expected.push_back("LIST 1");
        if (c.inStep) expected.push_back("QUIT ");
        EXPECT_EQ(server.Received(), expected) << c.status;
    }
}

// The login name and password are checked before the connection is opened, so a bad password also
// keeps the login name from being sent. That is why the test counts connections and not commands.
TEST(Pop3Client, SendsNothingThatCouldInjectACommand) {
    const CString longest(504, 'a');  // "USER " + name + CR LF just fits 511 bytes
    struct Case {
        const char* what;
        CString server;  // empty: the scripted server
        CString user;
        CString password;
    } cases[] = {
        {"CR LF in the login name", "", "ann\r\nDELE 1", "secret"},
        {"LF in the login name", "", "ann\nDELE 1", "secret"},
        {"CR in the password", "", "ann", "se\rcret"},
        {"NUL in the password", "", "ann", CString("se\0cret", 7)},
        {"login name too long", "", longest + "a", "secret"},
        {"password too long", "", "ann", longest + "a"},
        {"port 0", "127.0.0.1:0", "ann", "secret"},
        {"port out of range", "127.0.0.1:70000", "ann", "secret"},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Standard(server);
        auto client = NewClient();
        EXPECT_FALSE(client->Login(c.server.empty() ? server.address() : c.server, 110, c.user, c.password))
            << c.what;
        client.reset();
        EXPECT_EQ(server.Connections(), 0) << c.what;
    }
    // The other side of the length limit: 5 bytes of command, 504 of name and 2 of line end make
    // 511, which is accepted, while one more letter was refused above.
    ScriptedServer server;
    Standard(server);
    server.On("USER " + longest, "+OK\r\n");
    auto client = NewClient();
    EXPECT_TRUE(LogIn(*client, server, longest, "secret"));
}

TEST(Pop3Client, AsksWhetherTheLineIsUpBeforeConnecting) {
    ScriptedServer server;
    Standard(server);
    // The -1 cannot be a real count, so it shows whether the check ran at all.
    int asked = 0, connectionsWhenAsked = -1;
    // FALSE has to come first: the server's count of connections adds up over both rounds and must
    // still be 0 when the second check is made.
    for (BOOL up : {FALSE, TRUE}) {
        CPop3Client client;
        client.SetReplyTimeLimit(kLimitMs);
        client.SetLineCheck([&, up] {
            ++asked;
            connectionsWhenAsked = server.Connections();
            return up;
        });
        EXPECT_EQ(LogIn(client, server), up);
        EXPECT_EQ(connectionsWhenAsked, 0);
        EXPECT_EQ(server.Connections(), up ? 1 : 0);
    }
    EXPECT_EQ(asked, 2);
}

TEST(Pop3Client, AVisitSlowerThanTheProgressFloorEnds) {
    // Every reply comes well inside its own limit, a byte every few
    // milliseconds, but the visit as a whole falls behind.
    ScriptedServer server;
    Standard(server, false);
    server.On("TOP 1 20", TopReply({"+OK", "From: Ann", "X-Padding: " + std::string(1500, 'x'), "", "."}));
    auto client = NewClient(20000);
    // Even counted from the end of the 0.3 s, the floor wants about 7,000 bytes one second into
    // the visit, while the whole reply has fewer than 1,600. The 20 second reply limit is far
    // away, so only the floor can end this Top early.
    client->SetProgressFloor(600000, 300);  // 10 bytes a millisecond after 0.3 s
    ASSERT_TRUE(LogIn(*client, server));
    ASSERT_TRUE(client->Stat());
    // Switched on only now, so that the login and Stat run at full speed and the visit falls
    // behind during Top.
    server.SendBytewise();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client->Top(1, 20));
    EXPECT_LT(SecondsSince(start), 2.0);
    EXPECT_FALSE(client->Quit());
    client.reset();
    EXPECT_EQ(server.Received().back(), "TOP 1 20");
}

}  // namespace
