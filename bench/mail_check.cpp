// The background mail check of the whole program, in one process on the
// test clock and the simulated line: the main window connects, then each
// check runs from timer 12's tick to the new-mail notice shown (the last
// summary is forgotten before each, so each one opens a notice). Wall time
// is measured around those clock steps; timer 16's wait of up to a second
// for the worker is clock time and not in the figure. Resident memory is read
// once the window's event loop has run after a check (the replaced notice's
// widgets are deleted there), as it has long before the next check of a run.
// Usage: bench_mail_check SERVER USER CHECKS   (the password in QL_BENCH_PASSWORD)
// Prints "check_seconds_median S first S rss_kib_after_first K after_last K checks N".
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/DialerApp.h"
#include "app/MainDlg.h"
#include "mail/NewMailDlg.h"
#include "platform/afx/WinApp.h"
#include "platform/clock/TestClock.h"
#include "platform/reg/RegApi.h"
#include "platform/win/Modal.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr int kSettleMs = 10;

long RssKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void Set(const char* name, const std::string& text, const char* key = nullptr) {
    CRegistry(settings::kSettingsKey, HKEY_CURRENT_USER).WriteString(name, text, key);
}
void Set(const char* name, DWORD number) {
    CRegistry(settings::kSettingsKey, HKEY_CURRENT_USER).WriteNumber(name, number);
}

}  // namespace

int main(int argc, char** argv) {
    const char* password = std::getenv("QL_BENCH_PASSWORD");
    if (argc != 4 || !password) {
        std::fprintf(stderr, "usage: QL_BENCH_PASSWORD=... %s SERVER USER CHECKS\n", argv[0]);
        return 2;
    }
    const int checks = std::max(1, std::atoi(argv[3]));
    char dirTemplate[] = "/tmp/quorline-mail-bench-XXXXXX";
    const std::string dir = ::mkdtemp(dirTemplate);
    setenv("QUORLINE_HIVE", (dir + "/hkcu.reg").c_str(), 1);
    setenv("QUORLINE_RAS_DIR", (dir + "/ras").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int fakeArgc = 1;
    QApplication app(fakeArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    win::SetWindowThread();
    res::RegisterProgramResources();
    AfxSocketInit();
    auto owned = std::make_unique<clk::TestClock>();
    clk::TestClock& clock = *owned;
    clk::Install(std::move(owned));

    std::ofstream(reg::HiveFolder() + "/simulated-line.conf")
        << "[Net]\nnumber = 555-0100\ncalls = connect\nanswer-after = 1\n";
    Set(settings::kVersion, settings::kLayoutVersion);
    Set(settings::kConnection, "Net");
    Set(settings::kNormal, "111", settings::kNumbersKey);
    Set(settings::kLimitedTime, 60);
    Set(settings::kCheckEmail, 1);
    Set(settings::kShortInterval, 1);
    Set("server1", std::string(argv[1]) + " " + argv[2] + " " + password);

    std::vector<double> seconds;
    long rssFirst = 0, rssLast = 0;
    bool failed = false;
    CMainDlg dlg;
    TheApp().m_pMainWnd = &dlg;
    // One check per turn of the window's event loop, which deletes the
    // replaced notice's widgets in between, as it does in a real run.
    int done = 0;
    std::function<void()> next = [&] {
        if (done > 0) {
            rssLast = RssKib();
            if (done == 1) rssFirst = rssLast;
        }
        if (done == checks || failed) {
            ::SendMessageA(dlg.m_hWnd, WM_COMMAND, ids::kCmdDisconnectExit, 0);
            clock.Advance(5000);
            return;
        }
        if (!std::getenv("QL_BENCH_SAME")) dlg.m_lastMailSummary.clear();
        // Each notice rings once; its handle may be the replaced one's again
        // once the handle table has wrapped.
        const int beepsBefore = win::BeepCount();
        clock.Advance(std::max<clk::Ms>(0, clock.NextDue() - clock.Now() - 1));
        // The step of timer 12's tick waits for the worker (the clock waits
        // for every worker); timer 16's next tick shows the notice.
        auto start = std::chrono::steady_clock::now();
        while (!dlg.m_mailThread && clock.Step(clock.Now() + 60000)) {
        }
        while (dlg.m_mailThread && clock.Step(clock.Now() + 2000)) {
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        HWND after = dlg.m_notice ? dlg.m_notice->m_hWnd : nullptr;
        const bool opened = after && ::IsWindowVisible(after) && win::BeepCount() == beepsBefore + 1;
        if (!std::getenv("QL_BENCH_SAME") && !opened) {
            std::fprintf(stderr, "check %d opened no notice; log:\n%s\n", done + 1, dlg.m_log.c_str());
            failed = true;
        }
        ++done;
        // A pause of real time lets everything the check queued run first.
        QTimer::singleShot(kSettleMs, next);
    };
    modal::SetHook([&](const modal::Event& e) -> std::optional<int> {
        if (e.window != dlg.m_hWnd) return IDOK;
        ::SendMessageA(dlg.m_hWnd, WM_COMMAND, ids::kStart, 0);
        for (int i = 0; i < 100 && dlg.m_log.find("Connected to Internet.") == std::string::npos; ++i)
            clock.Advance(100);
        QTimer::singleShot(0, next);
        return std::nullopt;
    });
    dlg.DoModal();
    TheApp().m_pMainWnd = nullptr;
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty())
        std::printf(
            "check_seconds_median %.4f first %.4f rss_kib_after_first %ld after_last %ld checks %zu\n",
            sorted[sorted.size() / 2], seconds.front(), rssFirst, rssLast, seconds.size());
    std::string rm = "rm -rf '" + dir + "'";
    if (std::system(rm.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    return failed ? 1 : 0;
}
