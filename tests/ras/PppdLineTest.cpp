// The modem line: the AT dialogue with a fake modem on a pseudo-terminal,
// and the link through a stand-in for pppd under the real supervisor.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/ras/RasErrors.h"
#include "ras/PppdFixture.h"

namespace {

std::string ErrorText(DWORD code) {
    char text[256] = "";
    RasGetErrorStringA(code, text, sizeof text);
    return text;
}

TEST_F(PppdTest, EachResultOfTheModemComesBackAsItsCode) {
    struct Row {
        const char* number;
        const char* result;
        DWORD code;
    };
    const Row rows[] = {
        {"101", "BUSY", ERROR_LINE_BUSY},           {"102", "NO DIALTONE", ERROR_NO_DIALTONE},
        {"103", "NO DIAL TONE", ERROR_NO_DIALTONE}, {"104", "NO ANSWER", ERROR_NO_ANSWER},
        {"105", "NO CARRIER", ERROR_NO_ANSWER},     {"106", "ERROR", ERROR_HARDWARE_FAILURE},
        {"107", "DELAYED", ERROR_NO_ANSWER},
    };
    for (const auto& r : rows) m_modem.SetResult(r.number, r.result);
    for (const auto& r : rows) {
        HRASCONN h = 0;
        ASSERT_EQ(Dial("Modem", &h, r.number), 0u);
        const Note last = Outcome(h);
        EXPECT_EQ(last.error, r.code) << r.result;
        EXPECT_EQ(last.state, RASCS_ConnectDevice) << r.result;
        ASSERT_TRUE(HangUpAndRelease(h)) << r.result;
    }
    // The plan's number reaches the dial string, after the set-up string.
    const auto commands = m_modem.Commands();
    ASSERT_EQ(commands.size(), 2 * std::size(rows));
    EXPECT_EQ(commands[0], "AT&F E1");
    EXPECT_EQ(commands[1], "ATDT101");
    EXPECT_EQ(commands.back(), "ATDT107");
}

TEST_F(PppdTest, AModemThatDoesNotTakeItsSetUpIsAHardwareFailure) {
    for (const char* answer : {"ERROR", ""}) {
        m_modem.SetInitAnswer(answer);
        HRASCONN h = 0;
        ASSERT_EQ(Dial("Modem", &h), 0u);
        ASSERT_TRUE(SettleUntil([&] { return m_modem.Commands().size() >= 1; }));
        if (!*answer) {
            // Silence: the set-up's limit runs on the clock.
            ASSERT_TRUE(SettleUntil([&] { return State(h) == RASCS_PortOpened; }));
            m_clock->Advance(4999);
            EXPECT_EQ(NotesOf(h).back().error, 0u);
            m_clock->Advance(1);
        }
        EXPECT_EQ(Outcome(h).error, ERROR_HARDWARE_FAILURE) << answer;
        ASSERT_TRUE(HangUpAndRelease(h));
        EXPECT_EQ(m_modem.Commands().back(), "AT&F E1");  // nothing dialled
    }
}

// The modem's own wait for a carrier outlasted the answer limit: nobody
// answered, as the modem says NO ANSWER.
TEST_F(PppdTest, SilenceAfterTheDialIsNoAnswerAtTheAnswerLimit) {
    m_modem.SetResult("555-0100", "");
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    ASSERT_TRUE(
        SettleUntil([&] { return m_modem.Commands().size() == 2 && State(h) == RASCS_ConnectDevice; }));
    m_clock->Advance(29999);
    EXPECT_EQ(NotesOf(h).back().error, 0u);
    m_clock->Advance(1);
    EXPECT_EQ(Outcome(h).error, ERROR_NO_ANSWER);
}

// A line that takes nothing (its output stopped, as under flow control)
// holds the call only for the command's limit, or until it is hung up.
TEST_F(PppdTest, AModemThatTakesNothingHoldsTheCallOnlyUntilTheLimitOrAHangUp) {
    const int stopped = open(m_modem.device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(stopped, 0);
    ASSERT_EQ(tcflow(stopped, TCOOFF), 0);
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    ASSERT_TRUE(SettleUntil([&] { return State(h) == RASCS_PortOpened; }));
    m_clock->Advance(4999);
    EXPECT_EQ(NotesOf(h).back().error, 0u);
    m_clock->Advance(1);
    EXPECT_EQ(Outcome(h).error, ERROR_HARDWARE_FAILURE);
    ASSERT_TRUE(HangUpAndRelease(h));

    ASSERT_EQ(Dial("Modem", &h), 0u);
    ASSERT_TRUE(SettleUntil([&] { return State(h) == RASCS_PortOpened; }));
    EXPECT_TRUE(HangUpAndRelease(h));
    EXPECT_TRUE(m_modem.Commands().empty());
    close(stopped);
}

// A connect hands the line to pppd; the password reaches it only through
// the options pipe.
TEST_F(PppdTest, AConnectBringsTheLinkUpThroughPppdWithThePasswordOnlyOnItsPipe) {
    const std::string password = "se\"cr#et \\x";
    // The supervisor marks the link up first; the record never goes back.
    std::atomic<long> listedWhenAuthenticated{-1};
    OnNote() = [&](HRASCONN call, RASCONNSTATE state) {
        if (state == RASCS_Authenticated) listedWhenAuthenticated = Record(call).state;
    };
    // A descriptor the program got without close-on-exec (as one it was
    // started with) reaches neither the supervisor's pppd nor anything else.
    const int stray = open("/dev/null", O_RDONLY);
    ASSERT_GT(stray, 3);
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h, "", "alice", password), 0u);
    close(stray);
    const Note last = Outcome(h);
    ASSERT_EQ(last.state, RASCS_Connected) << ErrorText(last.error);
    std::vector<RASCONNSTATE> states;
    for (const auto& n : NotesOf(h)) states.push_back(n.state);
    EXPECT_EQ(states, (std::vector<RASCONNSTATE>{RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice,
                                                 RASCS_DeviceConnected, RASCS_AllDevicesConnected,
                                                 RASCS_Authenticate, RASCS_Authenticated, RASCS_Connected}));
    EXPECT_EQ(State(h), RASCS_Connected);
    EXPECT_EQ(listedWhenAuthenticated, RASCS_Connected);
    OnNote() = nullptr;
    EXPECT_EQ(Record(h).kept["ppp.address"], "10.64.64.64");

    const auto record = StandInRecord();
    std::vector<std::string> args;
    for (auto [it, end] = record.equal_range("arg"); it != end; ++it) args.push_back(it->second);
    ASSERT_GE(args.size(), 5u);
    EXPECT_EQ(args[0], "call");  // first, so that what follows overrides the provider's file
    EXPECT_EQ(args[1], "testisp");
    EXPECT_EQ(args[2], "file");
    EXPECT_EQ(args[3], "/proc/" + std::to_string(Kept(h, ras::kept::kSupervisor).pid) + "/fd/3");
    EXPECT_EQ(args[4], "nodetach");
    // The log reaches the supervisor whatever an options file says (nolog, logfile).
    EXPECT_EQ(std::vector<std::string>(args.end() - 2, args.end()), (std::vector<std::string>{"logfd", "1"}));
    std::string options;
    for (auto [it, end] = record.equal_range("option"); it != end; ++it) options += it->second + "\n";
    EXPECT_NE(options.find("user \"alice\""), std::string::npos) << options;
    EXPECT_NE(options.find("password \"se\\\"cr#et \\\\x\""), std::string::npos) << options;
    EXPECT_NE(options.find("hide-password"), std::string::npos) << options;
    for (auto [it, end] = record.equal_range("arg"); it != end; ++it)
        EXPECT_EQ(it->second.find("cr#et"), std::string::npos);
    for (auto [it, end] = record.equal_range("env"); it != end; ++it)
        EXPECT_EQ(it->second.find("cr#et"), std::string::npos);
    // pppd has the line, its log and the options pipe, nothing else.
    std::vector<std::string> fds;
    for (auto [it, end] = record.equal_range("fd"); it != end; ++it) fds.push_back(it->second);
    std::sort(fds.begin(), fds.end());
    EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2", "3"}));
    // pppd gets the dialled line, can open it again, and holds its lock.
    ASSERT_EQ(record.count("tty"), 1u);
    EXPECT_EQ(record.find("tty")->second, m_modem.device());
    EXPECT_EQ(record.find("reopened")->second, "yes");
    EXPECT_EQ(record.find("lock")->second, record.find("pid")->second);

    // No file in the hive's folder (the state folder is inside) holds the password.
    std::function<void(const std::string&)> scan = [&](const std::string& folder) {
        DIR* dir = opendir(folder.c_str());
        ASSERT_NE(dir, nullptr) << folder;
        while (const dirent* d = readdir(dir)) {
            const std::string name = d->d_name, path = folder + "/" + name;
            struct stat st {};
            if (name == "." || name == ".." || lstat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                scan(path);
            } else if (S_ISREG(st.st_mode)) {
                std::ifstream in(path, std::ios::binary);
                const std::string text((std::istreambuf_iterator<char>(in)), {});
                EXPECT_EQ(text.find("cr#et"), std::string::npos) << path;
            }
        }
        closedir(dir);
    };
    scan(reg::HiveFolder());
}

TEST_F(PppdTest, ALinkThatDropsIsSeenByAskingAsADisconnection) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    ASSERT_EQ(Outcome(h).state, RASCS_Connected);
    const size_t notified = NotesOf(h).size();
    const auto pppd = Kept(h, ras::kept::kPppd);
    ASSERT_TRUE(pppd.Alive());
    ASSERT_TRUE(pppd.Signal(SIGHUP));  // the stand-in ends with 16, as pppd when the modem hangs up
    DWORD error = 0;
    ASSERT_TRUE(SettleUntil([&] { return State(h, &error) == RASCS_Disconnected; }));
    EXPECT_EQ(error, ERROR_PORT_DISCONNECTED);
    EXPECT_EQ(NotesOf(h).size(), notified);  // no notification after the connect
    EXPECT_TRUE(HangUpAndRelease(h));
}

TEST_F(PppdTest, HangingUpEndsPppdAndFreesThePort) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    ASSERT_EQ(Outcome(h).state, RASCS_Connected);
    const auto pppd = Kept(h, ras::kept::kPppd);
    const auto supervisor = Kept(h, ras::kept::kSupervisor);
    ASSERT_TRUE(pppd.Alive());
    ASSERT_TRUE(supervisor.Alive());
    const std::string lock = Record(h).kept[ras::kept::kLock];
    ASSERT_FALSE(lock.empty());

    RasHangUpA(h);
    EXPECT_EQ(State(h), RASCS_Disconnected);
    m_clock->Advance(1000);
    ASSERT_TRUE(SettleUntil([&] { return !supervisor.Alive(); }));
    EXPECT_FALSE(pppd.Alive());
    ASSERT_TRUE(HangUpAndRelease(h));
    ExpectThePortFree(lock);
}

// A pppd that does not end on SIGTERM is killed past the supervisor's
// bound (real time), and only then is the port free.
TEST_F(PppdTest, APppdThatIgnoresTheHangUpIsKilledBeforeThePortIsFree) {
    setenv("FAKE_PPPD_STUBBORN", "1", 1);
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    ASSERT_EQ(Outcome(h).state, RASCS_Connected);
    const auto pppd = Kept(h, ras::kept::kPppd);
    RasHangUpA(h);
    m_clock->Advance(1000);
    EXPECT_EQ(State(h), RASCS_Disconnected);  // pppd still runs: the port is not free
    EXPECT_TRUE(pppd.Alive());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (pppd.Alive() && std::chrono::steady_clock::now() < limit) usleep(20000);
    EXPECT_FALSE(pppd.Alive());
    EXPECT_TRUE(HangUpAndRelease(h));
    unsetenv("FAKE_PPPD_STUBBORN");
}

TEST_F(PppdTest, PppdExitStatusesBeforeTheLinkIsUpBecomeCodesThatNameTheCause) {
    struct Row {
        const char* status;
        DWORD code;
        const char* said = "";
    };
    const Row rows[] = {
        {"19", ERROR_AUTHENTICATION_FAILURE},
        {"16", ERROR_PORT_DISCONNECTED},
        {"10", ERROR_REQUEST_TIMEOUT},
        {"15", ERROR_REQUEST_TIMEOUT},
        {"4", ERROR_PPP_NO_KERNEL_SUPPORT},
        {"2", ERROR_PPP_BAD_OPTIONS},
        {"3", ERROR_PPP_NOT_PRIVILEGED},
        {"11", ERROR_PPP_PEER_NEEDS_NOAUTH},
        {"1", ERROR_PPP_FAILED},
        // pppd's fatal error for a peers file without noauth names itself.
        {"1", ERROR_PPP_PEER_NEEDS_NOAUTH,
         "The remote system is required to authenticate itself but I couldn't find any suitable secret"},
        // A refusal whose LCP end overtook the status.
        {"16", ERROR_AUTHENTICATION_FAILURE, "PAP authentication failed"},
        // A far end that never answers: pppd gives up negotiating, hangs its
        // line up and ends as if the modem had.
        {"16", ERROR_REQUEST_TIMEOUT, "LCP: timeout sending Config-Requests"},
    };
    for (const auto& r : rows) {
        setenv("FAKE_PPPD_EXIT", r.status, 1);
        setenv("FAKE_PPPD_SAY", r.said, 1);
        HRASCONN h = 0;
        ASSERT_EQ(Dial("Modem", &h), 0u);
        const Note last = Outcome(h);
        EXPECT_EQ(last.error, r.code) << "exit " << r.status;
        EXPECT_EQ(last.state, RASCS_Authenticate) << "exit " << r.status;
        ASSERT_TRUE(HangUpAndRelease(h));
    }
    // Set-up faults say what to mend.
    EXPECT_NE(ErrorText(ERROR_PPP_NO_KERNEL_SUPPORT).find("kernel"), std::string::npos);
    EXPECT_NE(ErrorText(ERROR_PPP_PEER_NEEDS_NOAUTH).find("noauth"), std::string::npos);

    unsetenv("FAKE_PPPD_SAY");
    // A pppd that cannot be run at all.
    setenv("QUORLINE_TEST_PPPD", "/nonexistent/pppd", 1);
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    EXPECT_EQ(Outcome(h).error, ERROR_PPP_CANNOT_RUN);
}

TEST_F(PppdTest, ADeviceThatCannotBeUsedIsAClearErrorAtOnce) {
    const std::string plain = m_recordDir + "/not-a-tty";
    std::ofstream(plain) << "x";
    std::ofstream(reg::HiveFolder() + "/pppd-line.conf")
        << "[Missing]\ndevice = /dev/nonexistent-modem\npeer = testisp\nnumber = 1\n"
        << "[Plain]\ndevice = " << plain << "\npeer = testisp\nnumber = 1\n";
    for (const char* entry : {"Missing", "Plain"}) {
        HRASCONN h = 0;
        ASSERT_EQ(Dial(entry, &h), 0u);
        m_clock->Settle();  // no clock time passes
        const auto notes = NotesOf(h);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back().error, ERROR_DEVICE_DOES_NOT_EXIST) << entry;
        EXPECT_EQ(notes.back().state, RASCS_OpenPort) << entry;
        ASSERT_TRUE(HangUpAndRelease(h));
    }
    std::remove(plain.c_str());

    // A device the user may not open (root may open any: AsUserTest has that case).
    if (geteuid() == 0) return;
    WritePppdPhonebook("");
    ASSERT_EQ(chmod(m_modem.device().c_str(), 0), 0);
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    m_clock->Settle();
    EXPECT_EQ(NotesOf(h).back().error, ERROR_DEVICE_NOT_PERMITTED);
    EXPECT_NE(ErrorText(ERROR_DEVICE_NOT_PERMITTED).find("dialout"), std::string::npos);
    EXPECT_TRUE(m_modem.Commands().empty());
    ASSERT_TRUE(HangUpAndRelease(h));
}

TEST_F(PppdTest, ANumberOutsideTheDialAlphabetIsNeverSentToTheModem) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h, "555\rATH"), 0u);
    m_clock->Settle();
    EXPECT_EQ(NotesOf(h).back().error, ERROR_BAD_DIAL_STRING);
    EXPECT_TRUE(m_modem.Commands().empty());
}

// A connection made by one process is found, listed and hung up by another.
TEST_F(PppdTest, ALaterProcessFindsTheConnectionAndHangsItUp) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    ASSERT_EQ(Outcome(h).state, RASCS_Connected);
    const auto pppd = Kept(h, ras::kept::kPppd);
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08x", h);
    const auto list = Tool({"--line", "pppd", "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find(std::string(handle) + "\tModem\tConnected"), std::string::npos) << list.out;

    const auto hangup = Tool({"--line", "pppd", "hangup", handle});
    ASSERT_EQ(hangup.exitCode, 0) << hangup.err;
    ASSERT_TRUE(SettleUntil([&] { return !pppd.Alive(); }));
    EXPECT_TRUE(SettleUntil([&] { return State(h) == -1; }));
}

}  // namespace
