// The system's own pppd, where it is installed and the kernel has no PPP
// support (so no link can come up), run as a user in the group dip as a
// user would: its exit status comes back as the code that names the cause,
// and our options pass its privilege checks. Nothing is written under
// /etc/ppp; the peer file is left out (the test cannot write one), so a
// small wrapper drops "call PEER" from the arguments.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ras/PppdFixture.h"

namespace {

TEST_F(PppdTest, TheSystemsPppdRunByAUserInDipEndsWithItsSetUpText) {
    struct stat st {};
    if (stat("/usr/sbin/pppd", &st) != 0) GTEST_SKIP() << "pppd is not installed";
    if (stat("/dev/ppp", &st) == 0) GTEST_SKIP() << "the kernel has PPP support: a real link could come up";
    const passwd* nobody = getpwnam("nobody");
    const group* dip = getgrnam("dip");
    if (geteuid() != 0 || !nobody || !dip) GTEST_SKIP() << "needs root to run as nobody in dip";

    // A home of the user's own: hive, phonebook and the line's state.
    const std::string home = m_recordDir + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(chown(m_recordDir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown(m_modem.device().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::ofstream(home + "/pppd-line.conf")
        << "[Modem]\ndevice = " << m_modem.device() << "\nnumber = 555-0100\npeer = provider\n";
    const std::string wrapper = m_recordDir + "/pppd-without-peer";
    std::ofstream(wrapper) << "#!/bin/sh\n[ \"$1\" = call ] && shift 2\nexec /usr/sbin/pppd \"$@\"\n";
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);

    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORLINE_TEST_PPPD", QString::fromStdString(wrapper));
    env.insert("QUORLINE_RAS_DIR", QString::fromStdString(home + "/ras"));
    env.insert("HOME", QString::fromStdString(home));
    env.remove("XDG_RUNTIME_DIR");
    tool.setProcessEnvironment(env);
    tool.start("setpriv", {"--reuid=nobody", "--regid=" + QString::number(nobody->pw_gid), "--groups=dip",
                           "--", ToolPath(), "--hive", QString::fromStdString(home + "/hkcu.reg"), "--line",
                           "pppd", "dial", "Modem", "--timeout", "20"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const std::string err = tool.readAllStandardError().toStdString();
    EXPECT_EQ(tool.exitCode(), 1) << err;
    EXPECT_NE(err.find("pppd finds no PPP support in the kernel (/dev/ppp is missing). (903)"),
              std::string::npos)
        << err;
    EXPECT_EQ(m_modem.Commands().size(), 2u);
    std::filesystem::remove_all(m_recordDir + "/home");
    std::remove(wrapper.c_str());
}

}  // namespace
