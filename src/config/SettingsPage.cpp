/*
 * Handles what the configuration pages have in common: help requests, the modified mark and the
 * reload after applying.
 */
#include "config/SettingsPage.h"

#include "app/MainDlg.h"
#include "platform/afx/WinApp.h"

void CSettingsPage::OnControlChanged() {
    SetModified(TRUE);
}

BOOL CSettingsPage::OnHelpInfo(const HELPINFO* info) {
    // Control 1022, for example, asks for topic 0x60000 + 1022 = 0x603FE.
    if (info && AfxGetApp())
        AfxGetApp()->WinHelp(kHelpPopupBase + static_cast<DWORD>(info->iCtrlId), HELP_CONTEXTPOPUP);
    return TRUE;
}

BOOL CSettingsPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_HELP) {
        BOOL r = OnHelpInfo(reinterpret_cast<const HELPINFO*>(lParam));
        if (result) *result = r;
        return TRUE;
    }
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

void CSettingsPage::ReloadMainWindow() {
    // The cast gives null without a main window, and nothing is reloaded.
    if (auto* main = dynamic_cast<CMainDlg*>(AfxGetMainWnd())) main->LoadSettings();
}
