// The switch commands of the menus. Each switch's mark lives on the main
// window's menu (the tray popup copies it from there), so a switch chosen
// from either menu reads and flips that one mark, then the member, the
// setting and the switch's timer, and logs the change.
#include "app/MainDlg.h"
#include "platform/win/TimerControl.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {

struct Switch {
    UINT command;
    BOOL CMainDlg::*member;
    const char* setting;
    UINT timer;  // 0: the switch has no timer of its own
    UINT periodMs;
    const char* enabledLine;
    const char* disabledLine;
};

// The next tick of the connection watch takes the new value.
constexpr Switch kKeepConnection{ids::kCmdKeepOnline,
                                 &CMainDlg::m_keepOnline,
                                 settings::kKeepOnline,
                                 0,
                                 0,
                                 "Setting: Enable Keep Online.",
                                 "Setting: Disable Keep Online. "};
constexpr Switch kKeepIcq{ids::kCmdKeepIcq,
                          &CMainDlg::m_keepIcq,
                          settings::kKeepIcqAliveFromMenu,
                          10,
                          7000,
                          "Setting: Enable Keep ICQ Online.",
                          "Setting: Disable Keep ICQ Online. "};
// The online tick count is left alone: switching off and on goes on counting.
constexpr Switch kCheckEmail{ids::kCmdEnableCheck,
                             &CMainDlg::m_checkOnline,
                             settings::kCheckEmail,
                             12,
                             60000,
                             "Setting: Enable Checking Email.",
                             "Setting: Disable Checking Email. "};

void Flip(CMainDlg& dlg, const Switch& s) {
    HMENU menu = dlg.GetMenu();
    const bool on = !(GetMenuState(menu, s.command, MF_BYCOMMAND) & MF_CHECKED);
    dlg.*s.member = on ? 1 : 0;
    CRegistry(settings::kSettingsKey, HKEY_CURRENT_USER).WriteNumber(s.setting, on ? 1 : 0);
    if (s.timer && on) dlg.StartTimer(s.timer, s.periodMs);
    if (s.timer && !on) dlg.KillTimer(s.timer);
    CheckMenuItem(menu, s.command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    dlg.Log(on ? s.enabledLine : s.disabledLine);
}

}  // namespace

void CMainDlg::OnKeepConnection() {
    Flip(*this, kKeepConnection);
}

void CMainDlg::OnKeepIcq() {
    // A pending dial request goes as well, and comes back once the switch
    // has flipped: a reconnect or a check-now dial waiting on it would
    // otherwise never be made.
    const long dialRequest = win::TimerPeriod(m_hWnd, 11);
    KillTimer(10);
    KillTimer(11);
    Flip(*this, kKeepIcq);
    if (dialRequest >= 0) StartTimer(11, static_cast<UINT>(dialRequest));
}

void CMainDlg::OnEnableCheckEmail() {
    Flip(*this, kCheckEmail);
}
