// The main window's destruction and first showing: the owned dialogs close
// first, the placement is stored on the way out and restored at the first
// showing of the next run, with "Always on top" and "Minimize start".
#include "app/CloseOwned.h"
#include "app/MainDlg.h"
#include "mail/CheckMailDlg.h"
#include "mail/NewMailDlg.h"
#include "platform/afx/WinThread.h"
#include "platform/win/Modal.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {
constexpr char kCaption[] = "QuorLine";
bool g_shownOnce = false;  // the first showing of this run has been handled
}  // namespace

void CMainDlg::OnDestroy() {
    CloseOwned(m_checkMailDlg);
    CloseOwned(m_notice);
    // A headless run's window was on no screen of the user's (and, without a
    // tray, minimised once connected): the desktop's placement stays.
    if (!modal::IsHeadless()) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(&placement);
        CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
        const RECT& r = placement.rcNormalPosition;
        reg.WriteNumber(settings::kNormalLeft, static_cast<DWORD>(r.left));
        reg.WriteNumber(settings::kNormalTop, static_cast<DWORD>(r.top));
        reg.WriteNumber(settings::kNormalRight, static_cast<DWORD>(r.right));
        reg.WriteNumber(settings::kNormalBottom, static_cast<DWORD>(r.bottom));
        reg.WriteNumber(settings::kShowCmd, placement.showCmd);
        reg.WriteNumber(settings::kFlags, placement.flags);
    }
    RemoveTrayIcon(ids::kIcon);
    // A background worker still running goes on without an owner.
    if (m_mailThread) m_mailThread->Release();
    m_mailThread = nullptr;
    Default();
}

void CMainDlg::OnShowWindow(BOOL, UINT) {
    if (!g_shownOnce) {
        g_shownOnce = true;
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(&placement);
        CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
        RECT& r = placement.rcNormalPosition;
        r.left = static_cast<LONG>(reg.ReadNumber(settings::kNormalLeft));
        r.top = static_cast<LONG>(reg.ReadNumber(settings::kNormalTop));
        r.right = static_cast<LONG>(reg.ReadNumber(settings::kNormalRight));
        r.bottom = static_cast<LONG>(reg.ReadNumber(settings::kNormalBottom));
        placement.showCmd = reg.ReadNumber(settings::kShowCmd);
        placement.flags = reg.ReadNumber(settings::kFlagsRead);
        if (r.right != 0) SetWindowPlacement(&placement);
        if (reg.ReadNumber(settings::kAlwaysOnTop))
            ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Minimising hides the window to the tray.
        if (reg.ReadNumber(settings::kMinimizeStart)) ShowWindow(SW_SHOWMINIMIZED);
    }
    Default();
    SetWindowText(kCaption);
}
