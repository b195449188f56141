// The main of every test executable: a QApplication on the offscreen
// platform, and a private hive, line-state folder and (empty) session bus
// address for this process.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "platform/afx/WinApp.h"
#include "platform/win/SessionEnvironment.h"
#include "platform/win/WindowThread.h"
#include "res/Resources.h"

namespace {
QtMessageHandler g_toolkitHandler = nullptr;

// The toolkit's noise stays out of the tests' output as out of the program's.
void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg && win::IsToolkitNoise(text.toStdString())) return;
    if (g_toolkitHandler) g_toolkitHandler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
    g_toolkitHandler = qInstallMessageHandler(OnToolkitMessage);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char dirTemplate[] = "/tmp/quorline-test-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) return 3;
    std::string base = dir;
    setenv("QL_TEST_DIR", base.c_str(), 1);
    setenv("QUORLINE_HIVE", (base + "/hkcu.reg").c_str(), 1);
    setenv("QUORLINE_RAS_DIR", (base + "/ras").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    // Nothing a test does reaches the desktop's session bus (a notification
    // on the developer's screen): a test that needs a bus starts its own.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + base + "/no-session-bus").c_str(), 1);
    int result;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        win::SetWindowThread();
        res::RegisterProgramResources();
        AfxSocketInit();
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    if (!std::getenv("QL_KEEP_TEST_DIR")) std::filesystem::remove_all(base, ec);
    return result;
}
