// The line as a user who is not root runs it: the system's own pppd, where
// it is installed and the kernel has no PPP support (so no link can come
// up), run by the program as a user in the group dip: its exit status comes
// back with the text that names the cause through the dial cycle's log, and
// our options pass its privilege checks. Nothing is written under /etc/ppp;
// the peer file is left out (the test cannot write one), so a small wrapper
// drops "call PEER" from the arguments. And a device the user may not open.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ras/PppdFixture.h"

namespace {

// The line tool run as nobody (in the group dip) on a home of its own:
// hive, phonebook and the line's state.
class AsUserTest : public PppdTest {
  protected:
    void SetUp() override {
        PppdTest::SetUp();
        m_nobody = getpwnam("nobody");
        if (geteuid() != 0 || !m_nobody || !getgrnam("dip"))
            GTEST_SKIP() << "needs root to run as nobody in dip";
        m_home = m_recordDir + "/home";
        ASSERT_EQ(mkdir(m_home.c_str(), 0700), 0);
        ASSERT_EQ(chown(m_recordDir.c_str(), m_nobody->pw_uid, m_nobody->pw_gid), 0);
        ASSERT_EQ(chown(m_home.c_str(), m_nobody->pw_uid, m_nobody->pw_gid), 0);
        CopyPrograms();
    }
    void TearDown() override {
        if (!m_home.empty()) std::filesystem::remove_all(m_home);
        if (!m_bin.empty()) std::filesystem::remove_all(m_bin);
        PppdTest::TearDown();
    }

    // The build may lie in a folder only its owner can enter (a checkout in
    // root's home): the programs the user runs are copied into a folder of
    // their own that the user may read but not change, the supervisor
    // beside the programs that look for it there.
    void CopyPrograms() {
        namespace fs = std::filesystem;
        char dir[] = "/tmp/ql-as-user-bin-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_bin = dir;
        ASSERT_EQ(chmod(dir, 0755), 0);
        const fs::path built = fs::path(ToolPath().toStdString()).parent_path();
        for (const fs::path& program : {built / "quorline", built / "quorline-line",
                                        built / "quorline-ppp-supervisor", fs::path(StandIn())}) {
            const fs::path copy = fs::path(m_bin) / program.filename();
            fs::copy_file(program, copy);
            fs::permissions(copy, fs::perms(0755));
        }
    }
    QString Bin(const char* name) const { return QString::fromStdString(m_bin + "/" + name); }

    void WriteHomePhonebook(const std::string& device) {
        std::ofstream(m_home + "/pppd-line.conf")
            << "[Modem]\ndevice = " << device << "\nnumber = 555-0100\npeer = provider\n";
    }

    // Starts program as nobody in dip with args, on the home's hive and line state.
    void StartAsNobody(QProcess& process, const QString& program, const QString& pppd,
                       const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORLINE_TEST_PPPD", pppd);
        env.insert("QUORLINE_RAS_DIR", QString::fromStdString(m_home + "/ras"));
        env.insert("HOME", QString::fromStdString(m_home));
        env.remove("XDG_RUNTIME_DIR");
        process.setProcessEnvironment(env);
        process.start("setpriv", QStringList{"--reuid=nobody", "--regid=" + QString::number(m_nobody->pw_gid),
                                             "--groups=dip", "--", program, "--hive",
                                             QString::fromStdString(m_home + "/hkcu.reg"), "--line", "pppd"} +
                                     args);
    }

    // Runs the line tool as nobody with args; the exit code and standard error.
    std::pair<int, std::string> ToolAsNobody(const QString& pppd, const QStringList& args) {
        QProcess tool;
        StartAsNobody(tool, Bin("quorline-line"), pppd, args);
        EXPECT_TRUE(tool.waitForFinished(30000));
        return {tool.exitCode(), tool.readAllStandardError().toStdString()};
    }

    std::pair<int, std::string> DialAsNobody(const QString& pppd) {
        return ToolAsNobody(pppd, {"dial", "Modem", "--timeout", "20"});
    }

    const passwd* m_nobody = nullptr;
    std::string m_home;
    std::string m_bin;  // the copies of the programs
};

TEST_F(AsUserTest, TheSystemsPppdEndsWithItsSetUpTextInTheDialCyclesLogAndTakesOurOptions) {
    struct stat st {};
    if (stat("/usr/sbin/pppd", &st) != 0) GTEST_SKIP() << "pppd is not installed";
    if (stat("/dev/ppp", &st) == 0) GTEST_SKIP() << "the kernel has PPP support: a real link could come up";
    ASSERT_EQ(chown(m_modem.device().c_str(), m_nobody->pw_uid, m_nobody->pw_gid), 0);
    WriteHomePhonebook(m_modem.device());
    std::ofstream(m_home + "/hkcu.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"
           "\"version\"=\"3.01\"\n\"connection\"=\"Modem\"\n\"UserName\"=\"alice\"\n"
           "\"delay\"=dword:00000001\n\"AutoStartDial\"=dword:00000001\n"
           "\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\n\"normal\"=\"111\"\n";
    ASSERT_EQ(chown((m_home + "/hkcu.reg").c_str(), m_nobody->pw_uid, m_nobody->pw_gid), 0);
    const std::string wrapper = m_recordDir + "/pppd-without-peer";
    std::ofstream(wrapper) << "#!/bin/sh\n[ \"$1\" = call ] && shift 2\nexec /usr/sbin/pppd \"$@\"\n";
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);

    // The program itself, headless: its dial cycle places the call.
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    StartAsNobody(program, Bin("quorline"), QString::fromStdString(wrapper), {"--headless"});
    // Refused options would end pppd with 2 or 3 before it looks for the kernel's support.
    const std::string text = "pppd finds no PPP support in the kernel (/dev/ppp is missing).";
    std::string log;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < limit) {
        program.waitForReadyRead(100);
        log += program.readAll().toStdString();
    }
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
    log += program.readAll().toStdString();
    EXPECT_NE(log.find("Dialing 111 ...... \n" + text + "\n"), std::string::npos) << log;
    EXPECT_EQ(m_modem.Commands(), (std::vector<std::string>{"ATZ", "ATE1V1Q0&C1&D2", "ATDT111"})) << log;
    std::remove(wrapper.c_str());
}

TEST_F(AsUserTest, ADeviceTheUserMayNotOpenSaysSoAtOnce) {
    ASSERT_EQ(chmod(m_modem.device().c_str(), 0600), 0);  // root's, as a modem of the group dialout
    WriteHomePhonebook(m_modem.device());
    const auto [code, err] = DialAsNobody(Bin("fake-pppd"));
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("the user must be in the group dialout. (901)"), std::string::npos) << err;
    EXPECT_TRUE(m_modem.Commands().empty());
}

// The device is opened exclusive for the dialogue; pppd, which opens it
// again by its name, may (root may always, so this needs another user).
TEST_F(AsUserTest, PppdMayOpenTheDialledLineAgainAndTheHangUpEndsIt) {
    ASSERT_EQ(chown(m_modem.device().c_str(), m_nobody->pw_uid, m_nobody->pw_gid), 0);
    WriteHomePhonebook(m_modem.device());
    const auto [code, err] = DialAsNobody(Bin("fake-pppd"));
    ASSERT_EQ(code, 0) << err;
    const auto record = StandInRecord();
    ASSERT_EQ(record.count("reopened"), 1u) << err;
    EXPECT_EQ(record.find("reopened")->second, "yes");
    const auto pppd = ras::ProcessIdentity::Of(std::stoi(record.find("pid")->second));
    EXPECT_TRUE(pppd.Alive());

    const auto [hungUp, why] = ToolAsNobody(Bin("fake-pppd"), {"hangup", "Modem"});
    EXPECT_EQ(hungUp, 0) << why;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pppd.Alive() && std::chrono::steady_clock::now() < limit) usleep(20000);
    EXPECT_FALSE(pppd.Alive());
}

}  // namespace
