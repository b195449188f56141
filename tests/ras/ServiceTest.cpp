// The service on the simulated line, within one process, on the test clock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/ras/RasErrors.h"
#include "platform/ras/ReconnectPrompt.h"
#include "ras/RasFixture.h"

namespace {

// Dials entries of the simulated line through the Ras functions, moves the test clock by hand and
// compares what comes back by three ways: the notes that Notify records, the status of a handle
// and the list of connections. SetUp writes this phonebook, and a test that needs other entries
// writes over it before its first dial. The phonebook counts in seconds and the clock in
// milliseconds, so answer-after = 3 is reached by Advance(3000). A result must be read only after
// Settle or Advance, since the service works on its own thread and dialling returns before the
// call has run.
const char kPhonebook[] =
    "[Fast]\nnumber = 100\nanswer-after = 0\n"
    "[Slow]\nnumber = 200\nanswer-after = 3\n"
    "[Script]\nnumber = 300\ncalls = busy, no-answer, connect\nanswer-after = 1\ncalls@399 = no-dialtone\n"
    "[Quiet]\ncalls = silent\nanswer-after = 1\n"
    "[Drops]\nanswer-after = 0\nonline-for = 10\nprompt = yes\n";

class ServiceTest : public RasTest {
  protected:
    // The base part comes first: it installs the clock that m_clock points to and empties the
    // recorded notes. Without it the first Advance would go through a null pointer.
    void SetUp() override {
        RasTest::SetUp();
        WritePhonebook(kPhonebook);
    }
    // Searches by title with any window class. nullptr means that no prompt is up, so the same
    // call checks both its opening and its closing.
    static HWND Prompt() { return FindWindowA(nullptr, "Reestablish Connection"); }
};

// Twelve calls share one clock step: the ten rows, Locked and Open have an answer after 2 s, so a
// single Advance(2000) ends them together. Locked and Open differ only in the password that is
// dialled, which ties the authentication failure to the password.
TEST_F(ServiceTest, EachOutcomeComesBackWithItsCodeAndText) {
    struct Row {
        const char* outcome;
        DWORD code;
        const char* text;  // where the program compares it
    };
    // The connecting row must stay first: the closing checks take handles[0] as the call still up
    // and start the hung-up ones at index 1.
    const Row rows[] = {
        {"connect", 0, nullptr},
        {"busy", ERROR_LINE_BUSY, "The line is busy."},
        {"no-answer", ERROR_NO_ANSWER, nullptr},
        {"no-dialtone", ERROR_NO_DIALTONE, nullptr},
        {"hardware-failure", ERROR_HARDWARE_FAILURE, nullptr},
        {"remote-disconnect", ERROR_PORT_DISCONNECTED, nullptr},
        {"timeout", ERROR_REQUEST_TIMEOUT, nullptr},
        {"not-responding", ERROR_SERVER_NOT_RESPONDING, nullptr},
        {"unknown", ERROR_UNKNOWN, nullptr},
        {"auth-error", ERROR_AUTH_INTERNAL, nullptr},
    };
    std::string book;
    // The outcome word serves as entry name and as script, so the row "busy" gives "[busy]",
    // "calls = busy" and "answer-after = 2", and the test can dial by r.outcome.
    for (const auto& r : rows)
        book += std::string("[") + r.outcome + "]\ncalls = " + r.outcome + "\nanswer-after = 2\n";
    book += "[Locked]\nanswer-after = 2\nuser = alice\npassword = secret\n";
    book += "[Open]\nanswer-after = 2\nuser = alice\npassword = secret\n";
    WritePhonebook(book);
    // Must be set before the calls can fail, because Notify reads it at the moment an error
    // arrives and hangs up from there.
    SetHangUpOnError(true);

    // Calls of different entries run at once.
    std::vector<HRASCONN> handles;
    for (const auto& r : rows) {
        HRASCONN h = 0;
        ASSERT_EQ(Dial(r.outcome, &h), 0u) << r.outcome;
        handles.push_back(h);
    }
    HRASCONN locked = 0, open = 0;
    ASSERT_EQ(Dial("Locked", &locked, "", "alice", "wrong"), 0u);
    ASSERT_EQ(Dial("Open", &open, "", "alice", "secret"), 0u);
    m_clock->Advance(2000);

    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto notes = NotesOf(handles[i]);
        // Stops the test on a call without notes, as back() on an empty vector is undefined.
        ASSERT_FALSE(notes.empty()) << rows[i].outcome;
        const Note& last = notes.back();
        if (rows[i].code == 0) {
            EXPECT_EQ(last.state, RASCS_Connected) << rows[i].outcome;
            EXPECT_EQ(last.error, 0u);
            continue;
        }
        EXPECT_EQ(last.error, rows[i].code) << rows[i].outcome;
        char text[256];
        ASSERT_EQ(RasGetErrorStringA(rows[i].code, text, sizeof text), 0u) << rows[i].outcome;
        // A null text asks only that the code has a text at all, which the assertion above has
        // checked.
        if (rows[i].text) {
            EXPECT_STREQ(text, rows[i].text);
        }
    }
    EXPECT_EQ(NotesOf(locked).back().error, ERROR_AUTHENTICATION_FAILURE);
    EXPECT_EQ(NotesOf(open).back().state, RASCS_Connected);

    // The failed calls were hung up from inside their notifications.
    m_clock->Advance(1000);
    // One second after the hang-up the ports are released, so the handles of the failed calls are
    // no longer valid. Row 0 never failed and was not hung up.
    for (size_t i = 1; i < std::size(rows); ++i) EXPECT_EQ(State(handles[i]), -1) << rows[i].outcome;
    EXPECT_EQ(State(handles[0]), RASCS_Connected);
}

TEST_F(ServiceTest, ErrorTextsAreGivenOnlyWhereTheyFit) {
    for (DWORD code : {603u, 610u, 621u, 623u, 629u, 631u, 632u, 633u, 635u, 638u, 645u, 650u, 676u, 678u,
                       680u, 691u, 692u}) {
        // Starts empty, so that a call which returns 0 without writing is caught by the length
        // check.
        char text[256] = "";
        EXPECT_EQ(RasGetErrorStringA(code, text, sizeof text), 0u) << code;
        EXPECT_GT(std::strlen(text), 0u) << code;
    }
    // "The line is busy." needs 18 bytes with its end, more than the 8 given. The buffer must keep
    // its old content rather than receive a shortened text.
    char small[8] = "keep";
    EXPECT_NE(RasGetErrorStringA(ERROR_LINE_BUSY, small, sizeof small), 0u);
    EXPECT_STREQ(small, "keep");
    char text[256];
    EXPECT_NE(RasGetErrorStringA(12345, text, sizeof text), 0u);
}

TEST_F(ServiceTest, NotificationsFollowTheCallOnAServiceThreadOnTheClock) {
    // Fixes which thread is the window thread: without this, the false flag expected in the notes
    // would not prove that they came from another one.
    ASSERT_TRUE(IsWindowThread());
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Slow", &h), 0u);
    ASSERT_NE(h, 0u);
    m_clock->Settle();
    // One millisecond short of the 3 s answer: the port and device steps are already told, and
    // nothing after ConnectDevice may be.
    m_clock->Advance(2999);
    std::vector<RASCONNSTATE> early;
    for (const auto& n : NotesOf(h)) early.push_back(n.state);
    EXPECT_EQ(early, (std::vector<RASCONNSTATE>{RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice}));
    EXPECT_EQ(State(h), RASCS_ConnectDevice);

    // Completes the 3 s. The remaining five states, from DeviceConnected to Connected, arrive at
    // this one instant with no further clock time between them.
    m_clock->Advance(1);
    const auto notes = NotesOf(h);
    std::vector<RASCONNSTATE> states;
    for (const auto& n : notes) {
        states.push_back(n.state);
        EXPECT_FALSE(n.onWindowThread);
        EXPECT_EQ(n.message, WM_RASDIALEVENT);
        EXPECT_EQ(n.error, 0u);
    }
    EXPECT_EQ(states, (std::vector<RASCONNSTATE>{RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice,
                                                 RASCS_DeviceConnected, RASCS_AllDevicesConnected,
                                                 RASCS_Authenticate, RASCS_Authenticated, RASCS_Connected}));
    EXPECT_EQ(State(h), RASCS_Connected);
    const auto list = Connections();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].hrasconn, h);
    EXPECT_STREQ(list[0].szEntryName, "Slow");
    EXPECT_STREQ(list[0].szDeviceType, "modem");
}

TEST_F(ServiceTest, AHandleStaysValidUntilItsPortIsReleased) {
    // State turns a refusal by the service into -1, so zero and a number that was never handed out
    // look the same as a released handle.
    EXPECT_EQ(State(0), -1);
    EXPECT_EQ(State(0x1234), -1);
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Fast", &h), 0u);
    m_clock->Settle();
    ASSERT_EQ(State(h), RASCS_Connected);

    EXPECT_EQ(RasHangUpA(h), 0u);
    EXPECT_EQ(State(h), RASCS_Disconnected);  // no longer up, though still listed
    EXPECT_EQ(Connections().size(), 1u);
    // The port is released 1000 ms after the hang-up: at 999 the handle still answers, at 1000 it
    // is gone from both the status call and the list.
    m_clock->Advance(999);
    EXPECT_EQ(State(h), RASCS_Disconnected);
    m_clock->Advance(1);
    EXPECT_EQ(State(h), -1);
    EXPECT_TRUE(Connections().empty());
    EXPECT_EQ(RasHangUpA(h), ERROR_INVALID_HANDLE);
}

// A call of an entry whose previous call is only being released waits in
// its port-opening step for the port, then dials.
TEST_F(ServiceTest, ACallWaitsForThePortItsEntrysLastCallIsReleasing) {
    HRASCONN old = 0, again = 0;
    ASSERT_EQ(Dial("Slow", &old), 0u);
    m_clock->Advance(3000);
    ASSERT_EQ(State(old), RASCS_Connected);
    RasHangUpA(old);
    // Counted from the start, the hang-up is at 3000 and the release due at 4000. The new dial
    // comes at 3400, and the 599 that follow lead to 3999, the last millisecond in which it must
    // still wait.
    m_clock->Advance(400);
    ASSERT_EQ(Dial("Slow", &again), 0u);
    m_clock->Advance(599);
    ASSERT_EQ(NotesOf(again).size(), 1u);
    EXPECT_EQ(NotesOf(again)[0].state, RASCS_OpenPort);
    EXPECT_EQ(State(again), RASCS_OpenPort);
    HRASCONN third = 0;
    EXPECT_EQ(Dial("Slow", &third), ERROR_PORT_NOT_AVAILABLE);  // a call in progress holds it

    m_clock->Advance(1);  // the old port is free: the call goes on, its answer 3 s from here
    EXPECT_EQ(State(old), -1);
    EXPECT_EQ(State(again), RASCS_ConnectDevice);
    m_clock->Advance(2999);
    EXPECT_EQ(State(again), RASCS_ConnectDevice);
    m_clock->Advance(1);
    EXPECT_EQ(State(again), RASCS_Connected);
    EXPECT_EQ(NotesOf(again).back().error, 0u);
}

// A port that another process keeps past the bound: the call ends with 633
// through its notification, as any failed call.
TEST_F(ServiceTest, APortThatIsNeverReleasedEndsTheWaitingCallWith633) {
    ASSERT_TRUE(Connections().empty());  // the folder exists from here
    const std::string folder = std::getenv("QUORLINE_RAS_DIR");
    // Stands in for a call of another process that is being released. The handle 43981 is 0xabcd,
    // the number in the file name, and the state 8193 is RASCS_Disconnected, as the check of State
    // below confirms.
    std::ofstream(folder + "/call-0000abcd")
        << "quorline-ras call 1\nhandle=43981\nentry=Fast\nstate=8193\nreleasing=1\n";
    // The lock on this file is what keeps the port taken. flock belongs to the open description,
    // not to the process, so it also holds against the service in this same process, and lasts
    // until the descriptor is closed.
    const int release = open((folder + "/call-0000abcd.release").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(release, LOCK_EX), 0);
    ASSERT_EQ(State(0xabcd), RASCS_Disconnected);

    HRASCONN h = 0;
    ASSERT_EQ(Dial("Fast", &h), 0u);
    // The bound of the wait is 8000 ms. Up to 7999 there is only the OpenPort note, and the next
    // millisecond adds the failure.
    m_clock->Advance(7999);
    EXPECT_EQ(NotesOf(h).size(), 1u);
    m_clock->Advance(1);
    const auto notes = NotesOf(h);
    ASSERT_EQ(notes.size(), 2u);
    // The failure repeats the state the call was stuck in: it never got past opening its port.
    EXPECT_EQ(notes.back().state, RASCS_OpenPort);
    EXPECT_EQ(notes.back().error, ERROR_PORT_NOT_AVAILABLE);
    DWORD error = 0;
    EXPECT_EQ(State(h, &error), RASCS_OpenPort);
    EXPECT_EQ(error, ERROR_PORT_NOT_AVAILABLE);
    // Hanging up on error is off in this test, so the failed call keeps its handle and its error
    // until this line. The second after it releases the call's own port, which would otherwise
    // stand in the way of the next dial.
    RasHangUpA(h);
    m_clock->Advance(1000);

    // Released by the other process meanwhile: the next call waits no longer.
    HRASCONN next = 0;
    ASSERT_EQ(Dial("Fast", &next), 0u);
    m_clock->Advance(300);
    EXPECT_EQ(NotesOf(next).size(), 1u);
    // Closing the descriptor drops the lock. The waiting call finds this out within the next 100
    // ms, and as Fast answers after 0 s it is connected by then.
    close(release);
    m_clock->Advance(100);
    EXPECT_EQ(State(next), RASCS_Connected);
    EXPECT_EQ(State(0xabcd), -1);
}

TEST_F(ServiceTest, HangingUpACallInProgressEndsItWithUserDisconnection) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Slow", &h), 0u);
    // One second into the three of Slow, so the call is hung up while it waits in ConnectDevice.
    m_clock->Advance(1000);
    EXPECT_EQ(RasHangUpA(h), 0u);
    // Goes past both the release of the port and the moment at which the answer was due, so a late
    // answer would show as a fifth note. The four expected are OpenPort, PortOpened, ConnectDevice
    // and ConnectDevice again with the error.
    m_clock->Advance(5000);
    const auto notes = NotesOf(h);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes.back().state, RASCS_ConnectDevice);
    EXPECT_EQ(notes.back().error, ERROR_USER_DISCONNECTION);
    EXPECT_EQ(State(h), -1);
}

TEST_F(ServiceTest, ASilentCallNeverAnswersUntilHungUp) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Quiet", &h), 0u);
    // Ten minutes of the test clock, which cost no such time in reality. The three notes are the
    // steps up to ConnectDevice.
    m_clock->Advance(10 * 60 * 1000);
    EXPECT_EQ(NotesOf(h).size(), 3u);
    EXPECT_EQ(State(h), RASCS_ConnectDevice);
    RasHangUpA(h);
    // Settling is enough here: the notification of the hang-up does not wait for the clock, unlike
    // the release of the port.
    m_clock->Settle();
    EXPECT_EQ(NotesOf(h).back().error, ERROR_USER_DISCONNECTION);
}

TEST_F(ServiceTest, ALineThatDropsIsSeenOnlyByAskingAndPutsUpThePrompt) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Drops", &h), 0u);
    m_clock->Settle();
    // Kept to show later that neither the drop nor the hang-up after it adds a notification.
    const size_t notified = NotesOf(h).size();
    ASSERT_EQ(NotesOf(h).back().state, RASCS_Connected);
    // The 10 s of online-for run from the connection, which is at time 0 because the entry answers
    // at once. The drop is thus due at 10000, one millisecond after this step.
    m_clock->Advance(9999);
    EXPECT_EQ(State(h), RASCS_Connected);
    EXPECT_EQ(Prompt(), nullptr);

    m_clock->Advance(1);
    EXPECT_EQ(State(h), RASCS_Disconnected);
    ASSERT_EQ(Connections().size(), 1u);
    EXPECT_EQ(NotesOf(h).size(), notified);
    const HWND prompt = Prompt();
    ASSERT_NE(prompt, nullptr);
    SendMessageA(prompt, WM_CLOSE, 0, 0);
    m_clock->Settle();
    EXPECT_EQ(Prompt(), nullptr);

    // Listed as disconnected until hung up.
    m_clock->Advance(60000);
    EXPECT_EQ(State(h), RASCS_Disconnected);
    RasHangUpA(h);
    m_clock->Advance(1000);
    EXPECT_EQ(State(h), -1);
    // Hanging up a dropped call gives no ERROR_USER_DISCONNECTION note; that one belongs to a call
    // still in progress.
    EXPECT_EQ(NotesOf(h).size(), notified);
}

TEST_F(ServiceTest, BothButtonsOfThePromptJustCloseIt) {
    for (int button : {IDOK, IDCANCEL}) {
        ras::ReconnectPrompt::Open("Fast");
        const HWND prompt = Prompt();
        ASSERT_NE(prompt, nullptr);
        // Sends what a click would: the button's id in the low word and BN_CLICKED in the high
        // word.
        SendMessageA(prompt, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        m_clock->Settle();
        EXPECT_EQ(Prompt(), nullptr) << button;
        EXPECT_EQ(ras::ReconnectPrompt::OpenCount(), 0) << button;
    }
}

TEST_F(ServiceTest, DialRefusesUnknownEntriesAndASecondCallOfAnEntry) {
    HRASCONN h = 0;
    EXPECT_EQ(Dial("", &h), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    EXPECT_EQ(Dial("Nope", &h), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    // Entry names are matched with their case, so "slow" does not find "[Slow]".
    EXPECT_EQ(Dial("slow", &h), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    EXPECT_EQ(h, 0u);

    HRASCONN slow = 0, fast = 0;
    ASSERT_EQ(Dial("Slow", &slow), 0u);
    // An entry carries one call at a time, whether that call is still dialling, as here, or
    // connected, as in the same check further down. Other entries are not held up by it.
    EXPECT_EQ(Dial("Slow", &h), ERROR_PORT_NOT_AVAILABLE);
    ASSERT_EQ(Dial("Fast", &fast), 0u);
    m_clock->Advance(3000);
    EXPECT_EQ(State(slow), RASCS_Connected);
    EXPECT_EQ(State(fast), RASCS_Connected);
    EXPECT_EQ(Dial("Slow", &h), ERROR_PORT_NOT_AVAILABLE);
    const auto list = Connections();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].szEntryName, "Slow");  // in the order they were dialled
    EXPECT_STREQ(list[1].szEntryName, "Fast");
}

TEST_F(ServiceTest, FieldsAndSizesOutsideTheStructuresAreRefused) {
    RASDIALPARAMS params{};
    params.dwSize = sizeof params;
    std::memset(params.szEntryName, 'x', sizeof params.szEntryName);  // no room for its end
    HRASCONN h = 0;
    EXPECT_EQ(RasDialA(nullptr, nullptr, &params, 1, reinterpret_cast<void*>(&Notify), &h),
              ERROR_BUFFER_INVALID);
    // Ends the name properly again, so the password is the only field left without an end.
    std::strcpy(params.szEntryName, "Fast");
    std::memset(params.szPassword, 'p', sizeof params.szPassword);
    EXPECT_EQ(RasDialA(nullptr, nullptr, &params, 1, reinterpret_cast<void*>(&Notify), &h),
              ERROR_BUFFER_INVALID);
    // An empty password is valid, which leaves the structure's size as the single thing wrong.
    params.szPassword[0] = '\0';
    params.dwSize = 1048;
    EXPECT_EQ(RasDialA(nullptr, nullptr, &params, 1, reinterpret_cast<void*>(&Notify), &h),
              ERROR_INVALID_SIZE);
    EXPECT_EQ(h, 0u);
    EXPECT_TRUE(Connections().empty());

    RASCONNSTATUS status{};
    status.dwSize = 156;
    // No dial in this test gave out the handle 1, yet the error is about the size: the size is
    // checked before the handle.
    EXPECT_EQ(RasGetConnectStatusA(1, &status), ERROR_INVALID_SIZE);
    RASCONN conn{};
    conn.dwSize = 400;
    // The room given is right and only dwSize is wrong, so the refusal cannot come from the
    // buffer.
    DWORD bytes = sizeof conn, count = 0;
    EXPECT_EQ(RasEnumConnectionsA(&conn, &bytes, &count), ERROR_INVALID_SIZE);
}

TEST_F(ServiceTest, EnumerationsSayHowMuchRoomTheyNeed) {
    RASENTRYNAME one[1]{};
    one[0].dwSize = sizeof(RASENTRYNAME);
    DWORD bytes = sizeof one, count = 0;
    // Room for one of five names: the call fails but sets count and bytes to what a second call
    // needs, and the test uses both as they stand.
    ASSERT_EQ(RasEnumEntriesA(nullptr, nullptr, one, &bytes, &count), ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(bytes, 5 * sizeof(RASENTRYNAME));
    std::vector<RASENTRYNAME> all(count);
    all[0].dwSize = sizeof(RASENTRYNAME);
    ASSERT_EQ(RasEnumEntriesA(nullptr, nullptr, all.data(), &bytes, &count), 0u);
    std::vector<std::string> names;
    for (const auto& e : all) names.push_back(e.szEntryName);
    EXPECT_EQ(names, (std::vector<std::string>{"Fast", "Slow", "Script", "Quiet", "Drops"}));

    HRASCONN a = 0, b = 0;
    ASSERT_EQ(Dial("Fast", &a), 0u);
    ASSERT_EQ(Dial("Drops", &b), 0u);
    RASCONN conns[2]{};
    conns[0].dwSize = sizeof(RASCONN);
    conns[1].dwSize = 0xDEAD;  // beyond the room given: left alone
    // Claims room for one element although the array has two, so that a write beyond the claim
    // lands in conns[1] and can be seen.
    bytes = sizeof(RASCONN);
    ASSERT_EQ(RasEnumConnectionsA(conns, &bytes, &count), ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes, 2 * sizeof(RASCONN));
    EXPECT_EQ(conns[1].dwSize, 0xDEADu);
    ASSERT_EQ(RasEnumConnectionsA(conns, &bytes, &count), 0u);
    EXPECT_EQ(conns[0].hrasconn, a);
    EXPECT_EQ(conns[1].hrasconn, b);
}

TEST_F(ServiceTest, EachListOfOutcomesKeepsItsOwnCount) {
    SetHangUpOnError(true);
    // Dials, waits for the answer after 1 s and gives 0 for a connection or the error code. The
    // last second lets the port go; without it the next dial of the same entry would begin by
    // waiting for it.
    auto outcome = [&](const std::string& number) {
        HRASCONN h = 0;
        EXPECT_EQ(Dial("Script", &h, number), 0u);
        m_clock->Advance(1000);
        // Copied, because NotesOf returns a temporary vector that is gone after this statement.
        const Note last = NotesOf(h).back();
        RasHangUpA(h);
        m_clock->Advance(1000);
        return last.state == RASCS_Connected ? 0u : last.error;
    };
    // The entry's list is busy, no-answer, connect. The calls without a number and the one to 301,
    // which has no list of its own, step through it together: busy, then no-answer for 301, then
    // connect. The calls to 399 use their own list and do not move this one.
    EXPECT_EQ(outcome(""), ERROR_LINE_BUSY);
    EXPECT_EQ(outcome("399"), ERROR_NO_DIALTONE);
    EXPECT_EQ(outcome("301"), ERROR_NO_ANSWER);
    EXPECT_EQ(outcome(""), 0u);
    EXPECT_EQ(outcome(""), 0u);  // the last one repeats
    EXPECT_EQ(outcome("399"), ERROR_NO_DIALTONE);
}

TEST_F(ServiceTest, ADamagedStateFileIsPassedOverAndToldOnce) {
    ASSERT_TRUE(Connections().empty());  // the folder exists from here
    const std::string folder = std::getenv("QUORLINE_RAS_DIR");
    // Breaks off within its state line, while the file below has a foreign first line: two
    // different ways to be unreadable.
    std::ofstream(folder + "/call-0000abcd") << "quorline-ras call 1\nhandle=43981\nentry=Fast\nstate=";
    std::ofstream(folder + "/call-0000abce") << "some other program's file\n";
    testing::internal::CaptureStderr();
    HRASCONN h = 0;
    // The damaged file names the entry Fast, yet it does not hold that entry's port.
    EXPECT_EQ(Dial("Fast", &h), 0u);
    m_clock->Settle();
    // Lists twice on purpose, as a second reading of the folder is where a repeated message would
    // come from.
    EXPECT_EQ(Connections().size(), 1u);
    EXPECT_EQ(Connections().size(), 1u);
    EXPECT_EQ(State(0xabcd), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* name : {"call-0000abcd", "call-0000abce"}) {
        // Looks for the name again from just behind the first find: one mention is required and a
        // second is an error.
        const size_t first = err.find(name);
        EXPECT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find(name, first + 1), std::string::npos) << err;
    }
}

TEST_F(ServiceTest, ADamagedPhonebookLineIsSkippedAndToldWithItsNumber) {
    WritePhonebook("# test\n[Fast]\nanswer-after = soon\nnumber = 100\n[Slow]\n");
    testing::internal::CaptureStderr();
    RASENTRYNAME names[2]{};
    names[0].dwSize = sizeof(RASENTRYNAME);
    DWORD bytes = sizeof names, count = 0;
    ASSERT_EQ(RasEnumEntriesA(nullptr, nullptr, names, &bytes, &count), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 3"), std::string::npos) << err;
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0].szEntryName, "Fast");
    EXPECT_STREQ(names[1].szEntryName, "Slow");
}

}  // namespace
