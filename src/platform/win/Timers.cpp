// Window timers on the clock: one per window and id; a tick arrives as
// WM_TIMER on the window thread, and setting a running timer restarts it.
#include <map>
#include <set>

#include "platform/clock/Clock.h"
#include "platform/win/TimerControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"

namespace win {
namespace {

// scheduled is the clock's handle for the pending tick, kept so that it can be cancelled.
struct Timer {
    UINT period;
    std::uint64_t scheduled;
};

// Ordered by window and then id, which gives RunningTimers its ascending ids.
std::map<std::pair<HWND, UINT_PTR>, Timer>& timers() {
    static std::map<std::pair<HWND, UINT_PTR>, Timer> t;
    return t;
}
std::set<UINT_PTR>& failing() {
    static std::set<UINT_PTR> f;
    return f;
}

// Schedules one tick, which arms the next. The entry must already hold its period, as only
// scheduled is filled here. With a period of 100, a tick due at 1000 but run at 1030 sets the next
// for 1100; run at 1250, it sets 1250, so missed ticks do not pile up.
void Arm(HWND hWnd, UINT_PTR id, clk::Ms due) {
    auto key = std::make_pair(hWnd, id);
    std::uint64_t sid = clk::Get().Schedule(due, [hWnd, id, due] {
        auto it = timers().find({hWnd, id});
        if (it == timers().end()) return;
        if (!Find(hWnd)) {
            timers().erase(it);
            return;
        }
        // Re-armed from its own due time, so ticks keep their period.
        Arm(hWnd, id, std::max(due + it->second.period, clk::Get().Now()));
        // Last, because the handler may kill or reset this timer: it then finds and cancels the
        // tick just armed.
        Deliver(hWnd, WM_TIMER, id, 0);
    });
    timers()[key].scheduled = sid;
}

}  // namespace

void FailTimer(UINT_PTR id, bool fail) {
    if (fail)
        failing().insert(id);
    else
        failing().erase(id);
}

std::vector<UINT_PTR> RunningTimers(HWND hWnd) {
    std::vector<UINT_PTR> ids;
    for (auto& [key, t] : timers())
        if (key.first == hWnd) ids.push_back(key.second);
    return ids;
}

long TimerPeriod(HWND hWnd, UINT_PTR id) {
    auto it = timers().find({hWnd, id});
    return it == timers().end() ? -1 : static_cast<long>(it->second.period);
}

}  // namespace win

using namespace win;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, void*) {
    UINT_PTR result = 0;
    Invoke([&] {
        if (!Find(hWnd) || failing().count(id)) return;
        auto key = std::make_pair(hWnd, id);
        // Without this the old schedule would tick on beside the new one.
        if (auto it = timers().find(key); it != timers().end()) clk::Get().Cancel(it->second.scheduled);
        UINT period = std::max<UINT>(elapseMs, 10);  // the platform's shortest period
        timers()[key] = Timer{period, 0};
        Arm(hWnd, id, clk::Get().Now() + period);
        // 0 means failure to the caller, so a timer with id 0 reports 1.
        result = id ? id : 1;
    });
    return result;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id) {
    BOOL result = FALSE;
    Invoke([&] {
        auto it = timers().find({hWnd, id});
        if (it == timers().end()) return;
        clk::Get().Cancel(it->second.scheduled);
        timers().erase(it);
        result = TRUE;
    });
    return result;
}

void Sleep(DWORD ms) {
    if (OnWindowThread()) {
        clk::Get().SleepOnWindowThread(ms);
        return;
    }
    clk::Wait wait;
    clk::Activity activity;
    wait.For(ms, activity);
}

// The cast wraps after 2^32 ms, about 49.7 days, so compare two readings by unsigned subtraction.
DWORD GetTickCount() {
    return static_cast<DWORD>(clk::Get().Now());
}

// A null pointer is ignored. The milliseconds are always 0, as the wall time is taken in whole
// seconds.
void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    std::time_t now = clk::Get().WallTime();
    std::tm tm{};
    localtime_r(&now, &tm);
    *time = {static_cast<WORD>(tm.tm_year + 1900), static_cast<WORD>(tm.tm_mon + 1),
             static_cast<WORD>(tm.tm_wday),        static_cast<WORD>(tm.tm_mday),
             static_cast<WORD>(tm.tm_hour),        static_cast<WORD>(tm.tm_min),
             static_cast<WORD>(tm.tm_sec),         0};
}
