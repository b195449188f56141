// One handler for every main-window timer: a table from id to action.
#include "app/MainDlg.h"

namespace {

using Action = void (CMainDlg::*)();

struct TimerEntry {
    UINT id;
    Action action;  // null: the feature that owns the id acts elsewhere
};

// Ids 1, 5, 6, 7, 8 and 15 are never started and do nothing.
constexpr TimerEntry kTimers[] = {
    {2, &CMainDlg::OnCallTimeLimit},  // call time limit
    {3, &CMainDlg::TickElapsed},      // call-time counter
    {4, &CMainDlg::OnRedialDelay},    // redial delay
    {9, &CMainDlg::OnConnectionWatch},  {10, &CMainDlg::OnIcqKeeper},
    {11, &CMainDlg::OnLineFreeWait},                                        // wait for a free line, then dial
    {12, &CMainDlg::OnOnlineCheckTick},                                     // online mail check count
    {13, &CMainDlg::OnScheduleTick},                                        // offline schedule count
    {14, &CMainDlg::OnHideAfterStart},  {16, &CMainDlg::OnMailWorkerWait},  // wait for the mail worker
    {17, &CMainDlg::OnNoticeHangUp},                                        // hang up after a notice
    {18, &CMainDlg::OnDialToneWait},                                        // wait for a dial tone
};

}  // namespace

void CMainDlg::OnTimer(UINT_PTR id) {
    for (const auto& t : kTimers)
        if (t.id == id) {
            if (t.action) (this->*t.action)();
            return;
        }
}

void CMainDlg::OnHideAfterStart() {
    KillTimer(14);
    HideToTray();
}
