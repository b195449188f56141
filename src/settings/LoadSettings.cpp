// Reloading the switches and call settings into the main window, with its
// menu marks and the timers the switches ask for.
#include "app/MainDlg.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

void CMainDlg::LoadSettings() {
    using namespace settings;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    m_checkOnline = static_cast<BOOL>(reg.ReadNumber(kCheckEmail));
    m_schedule = static_cast<BOOL>(reg.ReadNumber(kSchedule));
    m_interval = static_cast<int>(reg.ReadNumber(kInterval));
    m_shortInterval = static_cast<int>(reg.ReadNumber(kShortInterval));
    m_keepIcq = static_cast<BOOL>(reg.ReadNumber(kKeepIcqAlive));
    m_keepOnline = static_cast<BOOL>(reg.ReadNumber(kKeepOnline));
    m_exitWhenConnected = static_cast<BOOL>(reg.ReadNumber(kExitWhenConnected));
    m_connection = reg.ReadString(kConnection);
    m_userName = reg.ReadString(kUserName);
    m_password = reg.ReadString(kPassword);
    m_limitedTime = static_cast<int>(reg.ReadNumber(kLimitedTime));
    m_delay = static_cast<int>(reg.ReadNumber(kDelay));

    HMENU menu = GetMenu();
    auto mark = [menu](UINT id, BOOL on) {
        CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    mark(ids::kCmdEnableCheck, m_checkOnline);
    mark(ids::kCmdKeepIcq, m_keepIcq);
    mark(ids::kCmdKeepOnline, m_keepOnline);

    if (IsConnected(0)) {
        if (m_keepIcq) StartTimer(10, 7000);
        if (!m_checkNowDial && !m_scheduleDial) {
            if (m_checkOnline)
                StartTimer(12, 60000);
            else
                KillTimer(12);
            if (m_schedule)
                StartTimer(13, 60000);
            else
                KillTimer(13);
        }
    } else if (m_keepOnline) {
        StartTimer(11, 300);
    } else if (m_schedule) {
        StartTimer(13, 60000);
    } else {
        KillTimer(13);
    }
}
