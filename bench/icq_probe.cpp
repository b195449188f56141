// The instant-messaging keeper's tick with the client absent: the two looks
// for its error boxes and the probe of every handle value, over a window
// table of the given size (default 300 windows: dialogs with their buttons,
// as a busy program would have). Prints the median, the fastest and the
// slowest tick of the runs.
//
// Usage: bench_icq_probe [WINDOWS] [TICKS]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "keeping/IcqWindow.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    win::SetWindowThread();
    const int windows = argc > 1 ? std::atoi(argv[1]) : 300;
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 2000;
    // Top-level dialogs of five controls each, two of them buttons.
    for (int made = 0; made < windows;) {
        HWND top = win::CreateWindowObject("#32770", nullptr, 0, 0)->handle;
        ++made;
        const char* kinds[] = {"Button", "Edit", "Static", "Button", "ListBox"};
        for (int i = 0; i < 5 && made < windows; ++i, ++made)
            win::CreateWindowObject(kinds[i], top, 1000 + i, 0)->text = i == 0 ? "OK" : "Cancel";
    }
    std::vector<double> us;
    us.reserve(ticks);
    HWND found = nullptr;
    for (int i = 0; i < ticks; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        HWND a = ::FindWindowA(nullptr, "ICQ Security Error !");
        HWND b = ::FindWindowA(nullptr, "ICQ Network Error");
        found = FindIcqWindow();
        auto t1 = std::chrono::steady_clock::now();
        if (a || b || found) return 1;
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("windows %zu, ticks %d: median %.1f us, fastest %.1f us, slowest %.1f us\n",
                win::LiveWindowCount(), ticks, us[us.size() / 2], us.front(), us.back());
    return 0;
}
