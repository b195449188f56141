// Which phonebook entries exist, and whether the configured entry is
// connected, asked of the Remote Access service on the simulated line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "dialing/ConnectionState.h"
#include "dialing/PhonebookEntries.h"
#include "platform/clock/TestClock.h"
#include "platform/ras/RasApi.h"
#include "platform/ras/Service.h"
#include "platform/reg/RegApi.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"
#include "support/ModalRecorder.h"

namespace {

// Each test gets its own test clock and modal recorder, so waits pass without real time and
// message boxes can be counted afterwards.
class ConnectionStateTest : public testing::Test {
  protected:
    void SetUp() override {
        // The raw pointer is taken before ownership moves to clk::Install; m_clock does not own
        // the clock and is good only while that clock stays installed.
        auto clock = std::make_unique<clk::TestClock>();
        m_clock = clock.get();
        clk::Install(std::move(clock));
    }
    // Opening the stream truncates the file, so a second call replaces the earlier entries. The
    // temporary closes at the end of the statement, which puts the text on disk before the code
    // under test reads it.
    static void WritePhonebook(const std::string& text) {
        std::ofstream(reg::HiveFolder() + "/simulated-line.conf") << text;
    }
    static void Configure(const char* entry) {
        CRegistry(settings::kSettingsKey, HKEY_CURRENT_USER).WriteString(settings::kConnection, entry);
    }
    // Returns -1 when the service no longer knows the handle, which is how the tests tell a
    // hung-up connection. RAS needs dwSize filled in before the call.
    static long State(HRASCONN h) {
        RASCONNSTATUS status{};
        status.dwSize = sizeof status;
        if (RasGetConnectStatusA(h, &status) != 0) return -1;
        return status.rasconnstate;
    }

    clk::TestClock* m_clock = nullptr;
    ModalRecorder m_modals;
};

// The list order decides the outcome. With Other before Ours, Other is hung up and clearDialing is
// set; with Ours first, the look ends there and Other stays up with clearDialing clear. The entry
// name is compared case-sensitively, so "ours" does not match "Ours" and that connection is hung
// up too.
TEST_F(ConnectionStateTest, OnlyTheConfiguredEntryCountsAndOthersMetFirstAreHungUp) {
    WritePhonebook("[Ours]\n[Other]\n");
    struct Up {
        const char* entry;
        bool dropped;
    };
    // stayUp runs parallel to connections: element i tells whether handle i must still be known
    // after the question was asked.
    struct Case {
        const char* what;
        std::vector<Up> connections;  // in the order they are listed
        const char* configured;
        BOOL connected;
        BOOL clearDialing;
        std::vector<bool> stayUp;
    };
    const Case cases[] = {
        {"another entry first, ours second",
         {{"Other", false}, {"Ours", false}},
         "Ours",
         TRUE,
         TRUE,
         {false, true}},
        {"ours first, another second",
         {{"Ours", false}, {"Other", false}},
         "Ours",
         TRUE,
         FALSE,
         {true, true}},
        {"no connection", {}, "Ours", FALSE, FALSE, {}},
        {"ours dropped", {{"Ours", true}}, "Ours", FALSE, TRUE, {false}},
        {"a name that differs only in case", {{"Ours", false}}, "ours", FALSE, TRUE, {false}},
    };
    for (const auto& c : cases) {
        std::vector<HRASCONN> handles;
        for (const auto& up : c.connections) {
            HRASCONN h = 0;
            ASSERT_EQ(ras::Service::Get().Connect(up.entry, "", &h), 0u) << c.what;
            if (up.dropped) {
                ASSERT_EQ(ras::Service::Get().Drop(h), 0u);
            }
            handles.push_back(h);
        }
        Configure(c.configured);

        const ConnectionAnswer answer = AskConnected(FALSE);
        EXPECT_EQ(answer.connected, c.connected) << c.what;
        EXPECT_EQ(answer.clearDialing, c.clearDialing) << c.what;
        m_clock->Advance(1000);  // hung-up ports are free by now
        for (size_t i = 0; i < handles.size(); ++i) {
            EXPECT_EQ(State(handles[i]) != -1, c.stayUp[i]) << c.what << ", connection " << i;
            // Ends the connections that were meant to survive; the result is ignored because some
            // handles are already gone. The clock then moves on so that the ports are free before
            // the next case dials the same entries.
            RasHangUpA(handles[i]);
        }
        m_clock->Advance(1000);
    }
    EXPECT_TRUE(m_modals.boxes().empty());
}

// Nothing else moves the clock between the two readings, so the 3000 ms are spent inside
// AskConnected. The answer still says connected, because it reports what was found before the
// hang-up.
TEST_F(ConnectionStateTest, HangingUpTheConfiguredConnectionWaitsThreeSeconds) {
    WritePhonebook("[Ours]\n");
    Configure("Ours");
    HRASCONN h = 0;
    ASSERT_EQ(ras::Service::Get().Connect("Ours", "", &h), 0u);
    const clk::Ms before = m_clock->Now();
    const ConnectionAnswer answer = AskConnected(TRUE);
    EXPECT_EQ(m_clock->Now() - before, 3000);
    EXPECT_TRUE(answer.connected);
    EXPECT_TRUE(answer.clearDialing);
    m_clock->Settle();
    EXPECT_EQ(State(h), -1);
}

TEST_F(ConnectionStateTest, AServiceThatCannotStartIsAMessageBoxAndNotConnected) {
    // A plain file takes the place of the service's folder, which makes the enumeration fail. The
    // environment variable must be set, as its value is used as a path unchecked.
    std::ofstream(std::getenv("QUORLINE_RAS_DIR")) << "not a folder";
    const ConnectionAnswer answer = AskConnected(FALSE);
    EXPECT_FALSE(answer.connected);
    ASSERT_EQ(m_modals.boxes().size(), 1u);
    EXPECT_EQ(m_modals.boxes()[0].text, "RasEnumConnections() error.");
}

TEST_F(ConnectionStateTest, TheEntryListHasEachNameWithCrLfInPhonebookOrder) {
    WritePhonebook("[Demo ISP]\n[Backup ISP]\n[Third]\n");
    EXPECT_EQ(EnumPhonebookEntries(), "Demo ISP\r\nBackup ISP\r\nThird\r\n");
    // A phonebook without entries is a valid one: the list is empty and no message box appears.
    WritePhonebook("# no entries\n");
    EXPECT_EQ(EnumPhonebookEntries(), "");
    EXPECT_TRUE(m_modals.boxes().empty());
}

TEST_F(ConnectionStateTest, AnUnreadablePhonebookIsAMessageBoxAndAnEmptyList) {
    // A directory under the file's name cannot be read as a phonebook. mkdir succeeds only while
    // nothing has that name, so WritePhonebook must not run first.
    ASSERT_EQ(mkdir((reg::HiveFolder() + "/simulated-line.conf").c_str(), 0700), 0);
    EXPECT_EQ(EnumPhonebookEntries(), "");
    ASSERT_EQ(m_modals.boxes().size(), 1u);
    EXPECT_EQ(m_modals.boxes()[0].text, "RasEnumEntries() error.");
}

}  // namespace
