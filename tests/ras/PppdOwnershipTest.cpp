// Who owns a link of the modem line: the dialling process until the link is
// up (its end ends pppd), the link itself afterwards; pppd when its
// supervisor has gone. And one modem, one lock, whatever name it is given.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ras/RasErrors.h"
#include "ras/PppdFixture.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {

// Real time, bounded: what another process does.
bool WithinSeconds(int seconds, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        usleep(10000);
    }
    return true;
}

// The supervisors that parent started (and that have not ended).
std::vector<pid_t> SupervisorsOf(pid_t parent) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream in(process.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat) || stat.find(" (quorline-ppp-su) ") == std::string::npos) continue;
        std::istringstream rest(stat.substr(stat.rfind(')') + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && state != 'Z') found.push_back(std::stoi(process.path().filename().string()));
    }
    return found;
}

class PppdOwnership : public PppdTest {
  protected:
    // The stand-in pppd of the call once it has started, from its record.
    ras::ProcessIdentity StandIn() {
        ras::ProcessIdentity id;
        WithinSeconds(10, [&] {
            const auto record = StandInRecord();
            if (record.count("pid")) id = ras::ProcessIdentity::Of(std::stoi(record.find("pid")->second));
            return id.pid != 0;
        });
        return id;
    }
};

TEST_F(PppdOwnership, ADiallerThatEndsBeforeTheLinkIsUpTakesPppdWithIt) {
    setenv("FAKE_PPPD_SILENT", "1", 1);  // pppd still negotiating
    QProcess tool;
    tool.start(ToolPath(), {"--line", "pppd", "dial", "Modem"});
    ASSERT_TRUE(tool.waitForStarted());
    const auto pppd = StandIn();
    ASSERT_TRUE(pppd.Alive());
    kill(static_cast<pid_t>(tool.processId()), SIGKILL);
    tool.waitForFinished();
    EXPECT_TRUE(WithinSeconds(10, [&] { return !pppd.Alive(); }));
}

// The supervisor starts before the dial and waits for the line: through the
// dialogue it holds nothing of the modem (a call that fails there leaves
// the port to the next at once) and is nowhere in the call's record, and a
// dialler that ends first leaves it nothing to start. (A dial again here
// would meet the pseudo-terminal's exclusive use, which, unlike a serial
// port's, outlasts the killed dialler for all but root.)
TEST_F(PppdOwnership, TheSupervisorWaitsOutTheDialogueHoldingNothingAndEndsWithADiallerThatEnds) {
    m_modem.SetResult("555-0100", "");  // the modem still dialling
    QProcess tool;
    tool.start(ToolPath(), {"--line", "pppd", "dial", "Modem"});
    ASSERT_TRUE(tool.waitForStarted());
    ASSERT_TRUE(tool.waitForReadyRead(10000));
    const HRASCONN h = std::stoul(tool.readLine().toStdString(), nullptr, 16);
    const auto dialler = static_cast<pid_t>(tool.processId());
    std::vector<pid_t> supervisors;
    ASSERT_TRUE(WithinSeconds(10,
                              [&] {
                                  supervisors = SupervisorsOf(dialler);
                                  return supervisors.size() == 1 && m_modem.Commands().size() == 2;
                              }))
        << supervisors.size() << " supervisors, " << m_modem.Commands().size() << " commands";
    const auto supervisor = ras::ProcessIdentity::Of(supervisors.front());
    std::error_code error;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(supervisor.pid) + "/fd", error))
        EXPECT_NE(std::filesystem::read_symlink(fd.path(), error).string(), m_modem.device());
    const auto record = Record(h);
    EXPECT_EQ(record.state, RASCS_ConnectDevice);
    EXPECT_EQ(record.kept.count(ras::kept::kSupervisor), 0u);

    kill(dialler, SIGKILL);
    tool.waitForFinished();
    EXPECT_TRUE(WithinSeconds(10, [&] { return !supervisor.Alive(); }));
    EXPECT_TRUE(StandInRecord().empty());  // pppd never started
}

TEST_F(PppdOwnership, ALinkThatIsUpOutlivesTheDiallerAndTheToolFindsIt) {
    const auto dial = Tool({"--line", "pppd", "dial", "Modem"});
    ASSERT_EQ(dial.exitCode, 0) << dial.err;
    const auto pppd = StandIn();
    const auto list = Tool({"--line", "pppd", "list"});
    EXPECT_NE(list.out.find("\tModem\tConnected"), std::string::npos) << list.out;
    EXPECT_TRUE(pppd.Alive());
    const auto hangup = Tool({"--line", "pppd", "hangup", "Modem"});
    EXPECT_EQ(hangup.exitCode, 0) << hangup.err;
    EXPECT_TRUE(WithinSeconds(10, [&] { return !pppd.Alive(); }));
}

// A supervisor killed while connected leaves pppd running: the line is
// still up, a hang-up ends pppd (whose real user is ours), the port is free.
TEST_F(PppdOwnership, APppdWhoseSupervisorWasKilledIsListedHungUpAndItsPortFreed) {
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    ASSERT_EQ(Outcome(h).state, RASCS_Connected);
    const auto supervisor = Kept(h, ras::kept::kSupervisor);
    const auto pppd = Kept(h, ras::kept::kPppd);
    ASSERT_TRUE(supervisor.Signal(SIGKILL));
    ASSERT_TRUE(WithinSeconds(10, [&] { return !supervisor.Alive(); }));
    EXPECT_EQ(State(h), RASCS_Connected);
    EXPECT_TRUE(pppd.Alive());
    const std::string lock = Record(h).kept[ras::kept::kLock];
    ASSERT_TRUE(HangUpAndRelease(h));
    EXPECT_TRUE(WithinSeconds(10, [&] { return !pppd.Alive(); }));
    // pppd leaves the lock it was handed; the release removes it.
    ExpectThePortFree(lock);
}

// pppd takes the lock of the name it opens the line by; a second entry on
// another name of the same device finds it taken.
TEST_F(PppdOwnership, OneModemHasOneLockWhateverNameItIsDialledBy) {
    const std::string link = m_recordDir + "/modem";
    ASSERT_EQ(symlink(m_modem.device().c_str(), link.c_str()), 0);
    WritePppdPhonebook("[Link]\ndevice = " + link + "\npeer = testisp\nnumber = 1\n");
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Link", &h), 0u);
    ASSERT_EQ(Outcome(h).state, RASCS_Connected);
    const auto record = StandInRecord();
    EXPECT_EQ(record.find("lock")->second, record.find("pid")->second);  // the lock of the real name
    EXPECT_EQ(Record(h).kept[ras::kept::kAliasLock], "/var/lock/LCK..modem");

    HRASCONN second = 0;
    ASSERT_EQ(Dial("Modem", &second), 0u);
    m_clock->Settle();  // at once: no clock time passes
    ASSERT_FALSE(NotesOf(second).empty());
    EXPECT_EQ(NotesOf(second).back().error, ERROR_PORT_ALREADY_OPEN);
    ASSERT_TRUE(HangUpAndRelease(second));
    ASSERT_TRUE(HangUpAndRelease(h));
    struct stat st {};
    EXPECT_NE(lstat("/var/lock/LCK..modem", &st), 0);
    unlink(link.c_str());
    EXPECT_TRUE(m_modem.Commands().size() == 3u) << testing::PrintToString(m_modem.Commands());
}

// Another program that holds the device open without a lock (a modem
// manager probing it) makes the device in use.
TEST_F(PppdOwnership, ADeviceOpenInAnotherProcessIsInUse) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open(m_modem.device().c_str(), O_RDWR | O_NOCTTY);
        (void)!write(ready[1], "x", 1);
        if (fd >= 0) pause();
        _exit(0);
    }
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    HRASCONN h = 0;
    ASSERT_EQ(Dial("Modem", &h), 0u);
    m_clock->Settle();
    ASSERT_FALSE(NotesOf(h).empty());
    EXPECT_EQ(NotesOf(h).back().error, ERROR_PORT_ALREADY_OPEN);
    EXPECT_TRUE(m_modem.Commands().empty());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(HangUpAndRelease(h));
}

// The line tool dials as the program does: with the hive's user name and
// password, which the provider asks for.
TEST_F(PppdOwnership, TheLineToolDialsWithTheHivesUserNameAndPassword) {
    {
        CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
        reg.WriteString(settings::kUserName, "alice");
        reg.WriteString(settings::kPassword, "s3 cr\"t");  // a plain one of an earlier version
    }
    const auto dial = Tool({"--line", "pppd", "dial", "Modem"});
    ASSERT_EQ(dial.exitCode, 0) << dial.err;
    std::string options;
    const auto record = StandInRecord();
    for (auto [it, end] = record.equal_range("option"); it != end; ++it) options += it->second + "\n";
    EXPECT_NE(options.find("user \"alice\"\n"), std::string::npos) << options;
    EXPECT_NE(options.find("password \"s3 cr\\\"t\"\n"), std::string::npos) << options;
    EXPECT_EQ(Tool({"--line", "pppd", "hangup", "Modem"}).exitCode, 0);
}

}  // namespace
