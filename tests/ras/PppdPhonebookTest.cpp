// The modem line's phonebook and what its values may hold.
#include <gtest/gtest.h>

#include "platform/ras/PppdPhonebook.h"

namespace {

// Runs the phonebook parser over one text that mixes good and bad lines, then the value checkers
// over single strings; no modem or process takes part. Entries and problems are compared together,
// so a refused line must be reported and must also leave the entry's earlier or default value
// standing.
TEST(PppdPhonebookTest, ReadsTheEntriesWithDefaultsAndSkipsWhatDoesNotParse) {
    // The trailing numbers are the line numbers expected in the problems below; a line added in
    // the middle shifts them.
    const char* text =
        "[Home]\n"                                      // 1
        "device = /dev/ttyACM0\n"                       // 2
        "peer = myisp\n"                                // 3
        "init = AT+CGDCONT=1,\"IP\",\"apn\";+CFUN=1\n"  // 4: quotes and ; are ordinary
        "number = 0W(01) 555-0100,,*70#\n"              // 5
        "answer-limit = 45\n"                           // 6
        "speed = 12345\n"                               // 7: not a port speed
        "peer = ../../etc/shadow\n"                     // 8
        "number = 555&F\n"                              // 9
        "[NoPeer]\n"                                    // 10
        "device = /dev/ttyS0\n"                         // 11
        "[Work]\n"                                      // 12
        "device = ttyS1\n"                              // 13: not a full path
        "device = /dev/ttyS1\n"                         // 14
        "peer = work\n";                                // 15
    std::vector<std::string> problems;
    const auto entries = ras::ParsePppdPhonebook(text, &problems);
    // NoPeer is dropped despite its valid device, so Work is entries[1].
    ASSERT_EQ(entries.size(), 2u);
    const auto& home = entries[0];
    EXPECT_EQ(home.entry.name, "Home");
    EXPECT_EQ(home.device, "/dev/ttyACM0");
    EXPECT_EQ(home.peer, "myisp");
    EXPECT_EQ(home.init, std::vector<std::string>{"AT+CGDCONT=1,\"IP\",\"apn\";+CFUN=1"});
    EXPECT_EQ(home.dial, "ATDT");
    EXPECT_EQ(home.entry.number, "0W(01) 555-0100,,*70#");
    // Seconds in the text, milliseconds in the field: 45 becomes 45000.
    EXPECT_EQ(home.answerLimit, 45000);
    EXPECT_EQ(home.speed, 115200u);
    EXPECT_EQ(entries[1].entry.name, "Work");
    // The default: the stored profile, then what the dialogue relies on.
    EXPECT_EQ(entries[1].init, (std::vector<std::string>{"ATZ", "ATE1V1Q0&C1&D2"}));
    std::vector<std::string> lines;
    for (const auto& p : problems) lines.push_back(p.substr(0, p.find(':')));
    EXPECT_EQ(lines, (std::vector<std::string>{"line 7", "line 8", "line 9", "line 13",
                                               "entry \"NoPeer\" has no peer"}))
        << testing::PrintToString(problems);
}

TEST(PppdPhonebookTest, ModemStringsNumbersAndPeersRefuseWhatCouldChangeTheirMeaning) {
    std::string why;
    EXPECT_TRUE(ras::CheckModemString("AT&F E1 Q0 V1 S0=0 +CGDCONT=1,\"IP\",\"a;b\"", &why));
    // The explicit length 4 keeps the NUL and the Z; without it the string would end at "AT".
    for (const std::string& bad : std::vector<std::string>{"ATZ\rATH", "ATZ\n", std::string("AT\0Z", 4)})
        EXPECT_FALSE(ras::CheckModemString(bad, &why)) << bad;
    EXPECT_TRUE(ras::CheckDialNumber("*70,9W1 (555) 010-0;", &why));
    for (const std::string bad : {"555\r", "555 ATH", "", " - ", "555x", "5\"5"})
        EXPECT_FALSE(ras::CheckDialNumber(bad, &why)) << bad;
    EXPECT_TRUE(ras::CheckPeerName("my-isp.v2", &why));
    // pppd looks a peer up as a file name, so a slash or dots could lead to another file.
    for (const std::string bad : {"", ".", "..", "../x", "/etc/ppp/peers/x", "a/b"})
        EXPECT_FALSE(ras::CheckPeerName(bad, &why)) << bad;
    // Reads the reason left by the last refused name, so it must follow the loop.
    EXPECT_NE(why.find("/etc/ppp/peers"), std::string::npos);
}

}  // namespace
