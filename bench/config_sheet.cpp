// The settings sheet in the running main window: the time from the
// Configuration command to the sheet shown, and the time of OK with all five
// pages visited, 256 mail accounts and 17 launch programs in the lists (every
// value written, the main window's settings reloaded after each page). On a
// hive and line-state folder of its own in a temporary folder, offscreen
// unless QT_QPA_PLATFORM says otherwise. With --seed HIVE it only writes
// those lists into HIVE, for bench/config_sheet_desktop.py.
#include <stdlib.h>

#include <QApplication>
#include <QTabBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/DialerApp.h"
#include "app/MainDlg.h"
#include "platform/reg/RegApi.h"
#include "platform/win/Modal.h"
#include "platform/win/TrayControl.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "settings/ListWriter.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"
#include "settings/SettingsKeys.h"

namespace {

using Clock = std::chrono::steady_clock;
// Rounds alternate between the two OK cases, so ten give ten opening times and five times for each
// case.
constexpr int kRounds = 10;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Fills both lists to their limits, with entries numbered from 1 so that no two are alike. It must
// run after SetHivePath, so that the writes go to the temporary hive.
void Seed() {
    using namespace settings;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    reg.WriteString(kVersion, kLayoutVersion);
    std::vector<CString> accounts;
    for (int i = 1; i <= kServerLimit; ++i)
        accounts.push_back("pop" + std::to_string(i) + ".example.net user" + std::to_string(i) +
                           " pass word");
    WriteServerList(reg, accounts);
    std::vector<CString> programs;
    for (int i = 1; i <= kLaunchLimit; ++i) programs.push_back("/usr/local/bin/program" + std::to_string(i));
    WriteList(reg, kLaunchStem, kLaunchLimit, programs);
}

// Sorts its own copy, so the caller's samples keep their order. With an even count it takes the
// upper of the two middle values: ten samples give index 5, the sixth smallest. The list must not
// be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--seed") {
        reg::SetHivePath(argv[2]);
        Seed();
        return 0;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "quorline-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // QT_QPA_PLATFORM=xcb: on a display
    setenv("QUORLINE_RAS_DIR", (folder + "/ras").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    reg::SetHivePath(folder + "/hkcu.reg");
    std::vector<double> open, ok, okMoved;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        win::SetWindowThread();
        win::UseVirtualTray(true);
        res::RegisterProgramResources();
        AfxSocketInit();
        Seed();

        CDialerApp& theApp = TheApp();
        CMainDlg dlg;
        theApp.m_pMainWnd = &dlg;
        Clock::time_point asked;
        modal::SetHook([&](const modal::Event& e) -> std::optional<int> {
            if (e.kind == modal::Kind::MessageBox) return modal::DefaultAnswer(e.style);
            if (e.kind == modal::Kind::Dialog && e.window == dlg.m_hWnd) {
                for (int round = 0; round < kRounds; ++round) {
                    asked = Clock::now();
                    ::SendMessageA(dlg.m_hWnd, WM_COMMAND, ids::kCmdConfiguration, 0);
                }
                return IDCANCEL;
            }
            if (e.kind != modal::Kind::PropertySheet) return std::nullopt;
            open.push_back(Seconds(asked, Clock::now()));
            auto* bar = win::Find(::GetDlgItem(e.window, 0x3020))->peer->findChild<QTabBar*>();
            for (int tab = 1; tab < bar->count(); ++tab) bar->setCurrentIndex(tab);
            // Every other round, Update on the first account moves it to the
            // end: every stored account changes place.
            bool moved = open.size() % 2 == 0;
            if (moved) {
                HWND page = ::GetParent(::GetDlgItem(e.window, IDOK));
                for (HWND c : win::Find(page)->children)
                    if (win::Find(c)->className == "#32770" && win::Find(c)->visible) page = c;
                ::SendMessageA(::GetDlgItem(page, ids::kUpdateServer), BM_CLICK, 0, 0);
            }
            Clock::time_point start = Clock::now();
            ::SendMessageA(::GetDlgItem(e.window, IDOK), BM_CLICK, 0, 0);
            (moved ? okMoved : ok).push_back(Seconds(start, Clock::now()));
            return std::nullopt;
        });
        dlg.DoModal();
        theApp.m_pMainWnd = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (open.empty() || ok.empty() || okMoved.empty()) return 1;
    std::printf("opened %zu times: command to sheet shown median %.4f s (min %.4f, max %.4f)\n", open.size(),
                Median(open), *std::min_element(open.begin(), open.end()),
                *std::max_element(open.begin(), open.end()));
    auto report = [](const char* what, std::vector<double> v) {
        std::printf("OK with five pages, 256 accounts, 17 programs, %s: median %.4f s (min %.4f, max %.4f)\n",
                    what, Median(v), *std::min_element(v.begin(), v.end()),
                    *std::max_element(v.begin(), v.end()));
    };
    report("lists as stored", ok);
    report("the first account updated (all 256 move)", okMoved);
    return 0;
}
