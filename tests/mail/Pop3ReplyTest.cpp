/*
 * Checks the text parsing beneath the POP3 client, with no connection involved: counts and sizes
 * in reply lines, server entries as a user types them, and the cutting of a byte stream into
 * lines. The parser tests are tables walked by a loop, with the input streamed into the assertion
 * so that a failing row names itself. The line-buffer test carries one buffer through two stages,
 * and the second relies on the first having emptied it.
 */
#include "mail/Pop3Reply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mail/ReplyBuffer.h"
#include "mail/ServerAddress.h"

namespace {

TEST(Pop3Reply, ReadsTheStatCount) {
    struct Case {
        const char* reply;
        BOOL ok;
        int count;  // starting from 7
    } cases[] = {
        {"+OK 3 5120", TRUE, 3},
        {"+OK 0 0", TRUE, 0},
        {"+OK", TRUE, 7},
        {"+OK\t12 100", TRUE, 12},
        {"+OK    5 1", TRUE, 5},
        {"+OK x", TRUE, 0},
        {"+OK -3 1", TRUE, 0},
        {"+OK 2147483647 1", TRUE, 2147483647},
        {"+OK 2147483648 1", FALSE, 7},
        {"+OK 99999999999999999999999 1", FALSE, 7},
    };
    for (const Case& c : cases) {
        // Reset for each row to a value no row's reply carries, so an untouched count can be told
        // from one read as 0: a bare "+OK" leaves 7, while "+OK x" gives 0. 2147483648 is one past
        // the largest int, and that refusal must leave the 7 in place too.
        int count = 7;
        EXPECT_EQ(pop3::ReadStatCount(c.reply, count), c.ok) << c.reply;
        EXPECT_EQ(count, c.count) << c.reply;
    }
}

TEST(Pop3Reply, TakesTheSizeBeforeOctetsOrFromList) {
    const std::pair<const char*, const char*> status[] = {
        {"+OK 1234 octets", "1234"},
        {"+OK message follows (1234 octets)", "1234"},
        {"+OK 567octets", "567"},
        {"+OK 2 messages (890 Octets)", "890"},
        {"+OK octets follow 12", ""},
        {"+OK", ""},
        {"+OK -12 octets", ""},
        {"+OK 1.5 octets", ""},
        {"+OK 18446744073709551615 octets", "18446744073709551615"},
        {"+OK 18446744073709551616 octets", ""},
        {"+OK 000000000000000000001 octets", ""},
    };
    // Sizes are compared as text. The limit is an unsigned 64-bit number: 18446744073709551615
    // comes back whole, while the row ending in 616 is refused.
    for (const auto& [line, size] : status) EXPECT_EQ(pop3::SizeBeforeOctets(line), size) << line;
    EXPECT_EQ(pop3::SizeBeforeOctets("+OK " + CString(1000000, '7') + " octets"), "");

    struct ListCase {
        const char* reply;
        // The message asked about. A listing for another one, such as "+OK 4 597" when 3 was
        // asked, must not lend it its size.
        int message;
        const char* size;
    } lists[] = {
        {"+OK 3 597", 3, "597"},
        {"+OK 3  597  ", 3, "597"},
        {"+OK 4 597", 3, ""},
        {"+OK 3", 3, ""},
        {"+OK 3 59x", 3, ""},
        {"+OK3 597", 3, ""},
        {"-ERR no such message", 3, ""},
        {"+OK 1 9223372036854775809", 1, "9223372036854775809"},
        {"+OK 1 18446744073709551616", 1, ""},
        {"+OK 1 99999999999999999999999999", 1, ""},
    };
    for (const ListCase& c : lists) EXPECT_EQ(pop3::SizeFromList(c.reply, c.message), c.size) << c.reply;
}

TEST(ServerAddress, SplitsAPortOffTheHost) {
    struct Case {
        const char* server;
        BOOL ok;
        const char* host;
        UINT port;
    } cases[] = {
        {"mail.example.org", TRUE, "mail.example.org", 110},
        {"mail.example.org:2110", TRUE, "mail.example.org", 2110},
        {"127.0.0.1:65535", TRUE, "127.0.0.1", 65535},
        {"[::1]:2110", TRUE, "::1", 2110},
        {"[::1]", TRUE, "::1", 110},
        {"fe80::1", TRUE, "fe80::1", 110},
        {"::1", TRUE, "::1", 110},
        {"host:0", FALSE, "", 0},
        {"host:65536", FALSE, "", 0},
        {"host:123456", FALSE, "", 0},
        {"host:", FALSE, "", 0},
        {"host:abc", FALSE, "", 0},
        {"host:+5", FALSE, "", 0},
        {"[::1", FALSE, "", 0},
        {"[::1]x", FALSE, "", 0},
        {"[::1]:0", FALSE, "", 0},
    };
    for (const Case& c : cases) {
        // Both start blank for each row, so a refused entry also shows that nothing half-read was
        // stored: "host:65536" has a usable host, yet host and port must stay as they were.
        // Without brackets, several colons mean an IPv6 address and no port, so "fe80::1" gets the
        // default 110.
        CString host = "";
        UINT port = 0;
        EXPECT_EQ(mail::SplitServerPort(c.server, 110, host, port), c.ok) << c.server;
        EXPECT_EQ(host, c.host) << c.server;
        EXPECT_EQ(port, c.port) << c.server;
    }
}

TEST(ServerAddress, ReadsHowTheConnectionIsSecured) {
    using mail::TlsMode;
    struct Case {
        const char* server;
        BOOL ok;
        const char* host;
        UINT port;
        TlsMode tls;
    } cases[] = {
        {"mail.example.org", TRUE, "mail.example.org", 110, TlsMode::UpgradeWhenOffered},
        {"pop3s://mail.example.org", TRUE, "mail.example.org", 995, TlsMode::Implicit},
        {"POP3S://mail.example.org:1995/", TRUE, "mail.example.org", 1995, TlsMode::Implicit},
        {"pop3s://[::1]", TRUE, "::1", 995, TlsMode::Implicit},
        {"pop3+stls://mail.example.org", TRUE, "mail.example.org", 110, TlsMode::RequireStls},
        {"pop3://10.0.0.1:2110", TRUE, "10.0.0.1", 2110, TlsMode::Plain},
        {"imap://mail.example.org", FALSE, "", 0, TlsMode::UpgradeWhenOffered},
        {"pop3s://", FALSE, "", 0, TlsMode::UpgradeWhenOffered},
        {"pop3s://host/inbox", FALSE, "", 0, TlsMode::UpgradeWhenOffered},
        {"pop3s://host:0", FALSE, "", 0, TlsMode::UpgradeWhenOffered},
    };
    for (const Case& c : cases) {
        mail::ServerAddress address;
        // 110 is only the default for entries without a port; a pop3s entry without one must get
        // 995 in spite of it.
        EXPECT_EQ(mail::ParseServer(c.server, 110, address), c.ok) << c.server;
        EXPECT_EQ(address.host, c.host) << c.server;
        EXPECT_EQ(address.port, c.port) << c.server;
        EXPECT_EQ(address.tls, c.tls) << c.server;
    }
}

TEST(ReplyBuffer, CutsLinesOutHoweverTheBytesArrive) {
    CReplyBuffer buffer;
    CString line;
    const CString stream = "+OK ready\r\n+OK\nlast\r";
    // One byte at a time, so the CR and LF of a line ending always arrive in separate appends.
    for (char c : stream) buffer.Append(&c, 1);
    ASSERT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line, "+OK ready");
    ASSERT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line, "+OK");
    EXPECT_FALSE(buffer.TakeLine(line));
    // The five bytes are "last" and its CR: an unfinished line stays held until its LF comes.
    EXPECT_EQ(buffer.size(), 5u);
    buffer.Append("\n", 1);
    ASSERT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line, "last");
    EXPECT_EQ(buffer.size(), 0u);

    // Many lines in pieces that never line up with them.
    CString many;
    for (int i = 0; i < 3000; ++i) many += "line " + std::to_string(i) + "\r\n";
    int taken = 0;
    // The first line takes 8 bytes with its CRLF, so the first piece of 7 ends between CR and LF,
    // and later cuts fall at shifting places.
    for (size_t at = 0; at < many.size(); at += 7) {
        buffer.Append(many.data() + at, std::min<size_t>(7, many.size() - at));
        while (buffer.TakeLine(line)) EXPECT_EQ(line, "line " + std::to_string(taken++));
    }
    // The loop above checks only the lines it gets and would pass with none, so the total shows
    // that none was lost.
    EXPECT_EQ(taken, 3000);
}

}  // namespace
