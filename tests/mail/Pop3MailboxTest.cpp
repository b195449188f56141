// The mailbox as a whole against a scripted server: TOPs sent ahead when the
// server pipelines, one LIST for every size, and headers kept from an
// earlier check.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MailboxReading.h"
#include "ScriptedServer.h"
#include "mail/HeaderCache.h"
#include "mail/Pop3Client.h"

namespace {

using Lines = std::vector<std::string>;
using Then = ScriptedServer::Then;

// This reply and the next differ only in the PIPELINING line, so a test that runs with both
// changes nothing but whether the client may send commands ahead.
const std::string kPipelining = "+OK\r\nUIDL\r\nPIPELINING\r\nTOP\r\n.\r\n";
const std::string kOneAtATime = "+OK\r\nUIDL\r\nTOP\r\n.\r\n";
// The sizes 100 and 300 come back as the last field of the summaries in kRead; 200 never shows,
// because the TOP of message 2 is refused.
const std::string kList = "+OK 3 messages\r\n1 100\r\n2 200\r\n3 300\r\n.\r\n";
const std::string kUidl = "+OK\r\n1 id-a\r\n2 id-b\r\n3 id-c\r\n.\r\n";

// Three messages whose TOP gives no size; the second is refused.
void Mailbox(ScriptedServer& server, const std::string& capa) {
    // The server looks a command up by its exact text, so the space at the end of "STAT " and
    // "QUIT " is part of the key; without it the answer would be -ERR.
    server.On("CAPA", capa);
    server.On("USER ann", "+OK\r\n");
    server.On("PASS secret", "+OK\r\n");
    server.On("STAT ", "+OK 3 600\r\n");
    server.On("TOP 1 20", TopReply({"+OK", "From: One", "Subject: First", "", "."}));
    server.On("TOP 2 20", "-ERR message 2 is gone\r\n");
    // From and Subject come in the other order than in message 1, and the subject is an encoded
    // word: =C3=A9 must come out as the two bytes C3 A9 that kRead holds.
    server.On("TOP 3 20",
              TopReply({"+OK", "Subject: =?UTF-8?Q?Dr=C3=A9i?=", "From: Three", "", "body", "."}));
    server.On("LIST", kList);
    server.On("UIDL", kUidl);
    server.On("QUIT ", "+OK\r\n");
}
// One entry a message, as sender, subject and size, or "failed" where its TOP gave nothing. The
// sizes can only come from LIST, since the TOP replies state none.
const Lines kRead = {"One|First|100", "failed", "Three|Dr\xC3\xA9i|300"};

// With a null cache the client sends no UIDL, which is why the expected commands differ between
// the tests. A failed login is recorded as a failure but does not stop the test: the client is
// returned all the same.
std::unique_ptr<CPop3Client> LoggedIn(const ScriptedServer& server, CHeaderCache* cache, DWORD limitMs = 300,
                                      const char* user = "ann") {
    auto client = std::make_unique<CPop3Client>();
    // Stands in for the question to the Remote Access service, so that no phonebook entry has to
    // be connected here.
    client->SetLineCheck([] { return TRUE; });
    client->SetReplyTimeLimit(limitMs);
    client->SetHeaderCache(cache);
    if (!client->Login(server.address(), 110, user, "secret")) ADD_FAILURE() << client->GetFailureReason();
    return client;
}

// The commands of the last conversation, from STAT on.
Lines SinceStat(const Lines& received) {
    // A server's record runs on over all its connections, so the search goes backwards to the last
    // STAT. The base of a reverse iterator lies one past its element: with STAT at index 3 it
    // points at 4, and one less starts the copy at STAT itself.
    auto stat = std::find(received.rbegin(), received.rend(), "STAT ");
    return stat == received.rend() ? Lines{} : Lines(stat.base() - 1, received.end());
}

TEST(Pop3Mailbox, PipelinesTopsAndGivesWhatEachWouldGiveAlone) {
    struct Case {
        const char* what;
        std::string capa;
        bool ahead;  // TOP 3 sent before the reply to TOP 2
    } cases[] = {
        {"pipelining", kPipelining, true},
        {"one at a time", kOneAtATime, false},
        {"no CAPA", "-ERR what?\r\n", false},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Mailbox(server, c.capa);
        auto client = LoggedIn(server, nullptr);
        ASSERT_TRUE(client->Stat()) << c.what;
        EXPECT_EQ(ReadMailbox(*client), kRead) << c.what;
        EXPECT_TRUE(client->Quit()) << c.what;
        // The LIST of every size goes before any TOP.
        EXPECT_EQ(SinceStat(server.Received()),
                  (Lines{"STAT ", "LIST", "TOP 1 20", "TOP 2 20", "TOP 3 20", "QUIT "}))
            << c.what;
        // The order of commands is the same in all three cases; only this count tells them apart.
        // It grows when a whole command is already waiting as a reply has gone out, and how many
        // do depends on timing, so it is only compared with zero.
        EXPECT_EQ(server.Pipelined() > 0, c.ahead) << c.what;
    }
}

TEST(Pop3Mailbox, RepliesAskedForAheadAreReadBeforeQuitOrFailAsTheyWould) {
    // Both ways of sending must end alike: a caller should not be able to tell from the results
    // whether TOPs went ahead.
    for (const std::string& capa : {kPipelining, kOneAtATime}) {
        // Only the first message is read: the others' replies are drained.
        ScriptedServer server;
        Mailbox(server, capa);
        auto client = LoggedIn(server, nullptr);
        ASSERT_TRUE(client->Stat());
        ASSERT_TRUE(client->Top(1, 20));
        EXPECT_TRUE(client->Quit()) << capa;
        EXPECT_EQ(SinceStat(server.Received()).back(), "QUIT ");

        // A reply that never ends fails its own Top and every step after it.
        ScriptedServer silent;
        Mailbox(silent, capa);
        // The reply has no closing dot, so the client waits out its limit of 300 ms. After that it
        // cannot know where the next reply starts, so message 3 fails too, although its own reply
        // is scripted.
        silent.On("TOP 2 20", "+OK\r\nFrom: Two\r\n", Then::Silence);
        client = LoggedIn(silent, nullptr);
        ASSERT_TRUE(client->Stat());
        EXPECT_EQ(ReadMailbox(*client), (Lines{"One|First|100", "failed", "failed"})) << capa;
        EXPECT_FALSE(client->Quit()) << capa;
        EXPECT_NE(SinceStat(silent.Received()).back(), "QUIT ") << capa;
    }
}

TEST(Pop3Mailbox, AListingOverItsCapIsReadToItsEndAndTheSizesAskedOneByOne) {
    // The filler passes the cap before the closing dot is added. It gives message 1 the size 100,
    // while the single LIST replies say 101 and 301, so the summaries show which source was used.
    std::string huge = "+OK\r\n";
    while (huge.size() < CPop3Client::kLargestListing + 64) huge += "1 100\r\n";
    ScriptedServer server;
    Mailbox(server, kOneAtATime);
    server.On("LIST", huge + ".\r\n");
    server.On("LIST 1", "+OK 1 101\r\n");
    server.On("LIST 3", "+OK 3 301\r\n");
    auto client = LoggedIn(server, nullptr);
    ASSERT_TRUE(client->Stat()) << client->GetFailureReason();
    EXPECT_EQ(ReadMailbox(*client), (Lines{"One|First|101", "failed", "Three|Dr\xC3\xA9i|301"}));
    EXPECT_TRUE(client->Quit());
    // LIST n follows the TOP it belongs to, and the refused message 2 gets none. That each reply
    // still matches its command shows the long listing was read through its final dot.
    EXPECT_EQ(SinceStat(server.Received()),
              (Lines{"STAT ", "LIST", "TOP 1 20", "LIST 1", "TOP 2 20", "TOP 3 20", "LIST 3", "QUIT "}));
}

TEST(Pop3Mailbox, TheCountStatClaimsStandsOnlyAsFarAsTheListingGoes) {
    const std::string kEmpty = "+OK\r\n.\r\n";
    struct Case {
        // A listing counts as far as its numbers run on from 1. In the gap case 1 and 3 are
        // listed, so the run ends at 1 and a claim of 3 is refused; a claim of 2 against three
        // listed stands as 2.
        const char* what;
        std::string stat, list;
        BOOL counted;
        int count;
        const char* reason;
    } cases[] = {
        {"the largest claim, nothing listed", "+OK 2147483647 0", kEmpty, FALSE, 0,
         "the server claims 2147483647 messages but lists 0"},
        {"one more than listed", "+OK 4 600", kList, FALSE, 3, "the server claims 4 messages but lists 3"},
        {"a gap in the listing", "+OK 3 600", "+OK\r\n1 100\r\n3 300\r\n.\r\n", FALSE, 1,
         "the server claims 3 messages but lists 1"},
        {"as listed", "+OK 3 600", kList, TRUE, 3, ""},
        {"fewer than listed", "+OK 2 300", kList, TRUE, 2, ""},
        // No listing at all: each message's own TOP says whether it is there.
        {"listing refused", "+OK 2147483647 0", "-ERR no", TRUE, 2147483647, ""},
    };
    for (const Case& c : cases) {
        ScriptedServer server;
        Mailbox(server, kOneAtATime);
        server.On("STAT ", c.stat + "\r\n");
        // The full listings already end in a line break; the bare -ERR line needs one added, or
        // the client would wait for the rest of it.
        server.On("LIST", c.list + (c.list.back() == '\n' ? "" : "\r\n"));
        server.On("UIDL", kEmpty);
        CHeaderCache cache;
        auto client = LoggedIn(server, &cache);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client->Stat(), c.counted) << c.what;
        // The largest claim must cost no more than the others: work done once per claimed message,
        // rather than per listed one, would overrun this second.
        EXPECT_LT(SecondsSince(start), 1.0) << c.what;
        EXPECT_EQ(client->GetFailureReason(), c.reason) << c.what;
        if (c.counted) {
            EXPECT_EQ(client->GetMessageCount(), c.count) << c.what;
        }
        // A refused claim must still leave every reply read, or QUIT would be answered by the
        // remains of a listing.
        EXPECT_TRUE(client->Quit()) << c.what << ": the conversation is in step";
    }
}

TEST(Pop3Mailbox, AMessageReadBeforeIsNotReadAgainUnlessItChanged) {
    CHeaderCache cache;
    ScriptedServer server;
    Mailbox(server, kPipelining);
    // Each check is a new client and a new login; only the cache lives on from one to the next.
    auto check = [&](const char* user = "ann") {
        auto client = LoggedIn(server, &cache, 300, user);
        EXPECT_TRUE(client->Stat());
        Lines read = ReadMailbox(*client);
        EXPECT_TRUE(client->Quit());
        return read;
    };
    EXPECT_EQ(check(), kRead);
    EXPECT_EQ(SinceStat(server.Received()),
              (Lines{"STAT ", "LIST", "UIDL", "TOP 1 20", "TOP 2 20", "TOP 3 20", "QUIT "}));
    EXPECT_EQ(cache.size(), 2u) << "a refused message is not kept";

    // Unchanged: the same summary, and only the refused message is asked again.
    EXPECT_EQ(check(), kRead);
    EXPECT_EQ(SinceStat(server.Received()), (Lines{"STAT ", "LIST", "UIDL", "TOP 2 20", "QUIT "}));

    // An id listed with another size (a server reusing ids) is read again.
    server.On("LIST", "+OK\r\n1 100\r\n2 200\r\n3 333\r\n.\r\n");
    // id-c was kept with size 300 and is now listed with 333, so TOP 3 goes out again, while id-a
    // at 100 still comes from the cache.
    EXPECT_EQ(check(), (Lines{"One|First|100", "failed", "Three|Dr\xC3\xA9i|333"}));
    EXPECT_EQ(SinceStat(server.Received()),
              (Lines{"STAT ", "LIST", "UIDL", "TOP 2 20", "TOP 3 20", "QUIT "}));

    // Another login on the same server reads everything.
    server.On("USER bob", "+OK\r\n");
    EXPECT_EQ(check("bob"), (Lines{"One|First|100", "failed", "Three|Dr\xC3\xA9i|333"}));
    EXPECT_EQ(SinceStat(server.Received()),
              (Lines{"STAT ", "LIST", "UIDL", "TOP 1 20", "TOP 2 20", "TOP 3 20", "QUIT "}));
    // Two readable messages for each of two logins: the same ids under ann and bob are separate
    // entries.
    EXPECT_EQ(cache.size(), 4u);

    // Ids no longer on the server are forgotten; without UIDL all is read.
    server.On("UIDL", "+OK\r\n1 id-a\r\n.\r\n");
    // This check is ann's, so only her id-c goes: 4 less 1 leaves 3, and bob's two entries stay
    // though his ids are not listed either.
    check();
    EXPECT_EQ(cache.size(), 3u);
    server.On("UIDL", "-ERR no ids here\r\n");
    EXPECT_EQ(check(), (Lines{"One|First|100", "failed", "Three|Dr\xC3\xA9i|333"}));
    EXPECT_EQ(SinceStat(server.Received()),
              (Lines{"STAT ", "LIST", "UIDL", "TOP 1 20", "TOP 2 20", "TOP 3 20", "QUIT "}));
}

TEST(HeaderCache, HoldsAtMostItsBoundAndForgettingMakesRoomAgain) {
    CHeaderCache cache;
    const CString a = CHeaderCache::Account("mail.example.org", 110, 0, "ann");
    const CString b = CHeaderCache::Account("mail.example.org", 110, 0, "bob");
    const CHeaderCache::Headers headers{"Ann", "Hello", "10", "10"};
    std::vector<CString> kept;
    for (size_t i = 0; i < CHeaderCache::kMostEntries; ++i) {
        const CString uid = "u" + std::to_string(i);
        // Even numbers go to a and odd ones to b; the ids set aside are a's first ten, u0 to u18.
        cache.Remember(i % 2 ? b : a, uid, headers);
        if (i % 2 == 0 && kept.size() < 10) kept.push_back(uid);
    }
    EXPECT_EQ(cache.size(), CHeaderCache::kMostEntries);
    CHeaderCache::Headers found;
    cache.Remember(a, "one-more", headers);
    // A full cache turns a new message away instead of dropping an older one to fit it in.
    EXPECT_FALSE(cache.Find(a, "one-more", "10", found));
    EXPECT_EQ(cache.size(), CHeaderCache::kMostEntries);
    // A message already held is still brought up to date when full.
    cache.Remember(a, "u0", {"Ann", "Changed", "12", "12"});
    ASSERT_TRUE(cache.Find(a, "u0", "12", found));
    EXPECT_EQ(found.subject, "Changed");
    // Ids no longer listed go, and there is room again.
    cache.KeepOnly(a, kept);
    // b keeps its whole half, since KeepOnly touches one account; a is cut down to the ten ids.
    EXPECT_EQ(cache.size(), CHeaderCache::kMostEntries / 2 + kept.size());
    cache.Remember(a, "one-more", headers);
    EXPECT_TRUE(cache.Find(a, "one-more", "10", found));
}

}  // namespace
