// The two schedules of the mail check: timer 12 counts minutes to the next
// online check, timer 13 to the next scheduled one, which dials first when
// the line is down. Each count survives stops and restarts of its timer and
// goes back to 0 only when its schedule fires.
#include "app/MainDlg.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {
constexpr UINT kOnlineTimer = 12;
constexpr UINT kScheduleTimer = 13;
constexpr UINT kMinuteMs = 60000;
constexpr char kReconnectPromptTitle[] = "Reestablish Connection";
}  // namespace

void CMainDlg::OnOnlineCheckTick() {
    if (++m_onlineTicks < m_shortInterval) return;
    KillTimer(kOnlineTimer);
    m_onlineTicks = 0;
    StartMailCheck();
}

void CMainDlg::OnScheduleTick() {
    if (++m_scheduleTicks < m_interval) return;
    m_scheduleTicks = 0;
    KillTimer(kScheduleTimer);
    ConnectForSchedule();
}

void CMainDlg::ApplySchedule(BOOL enable) {
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    m_interval = static_cast<int>(reg.ReadNumber(settings::kInterval));
    KillTimer(kScheduleTimer);
    if (enable) StartTimer(kScheduleTimer, kMinuteMs);
}

void CMainDlg::ConnectForSchedule() {
    HWND prompt = ::FindWindowA(nullptr, kReconnectPromptTitle);
    if (IsConnected(0)) {
        StartMailCheck();
        return;
    }
    if (prompt) ::SendMessageA(prompt, WM_CLOSE, 0, 0);
    m_scheduleDial = 1;
    StartTimer(11, 300);
}
