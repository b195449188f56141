// The tray icon, its popup menu and the status caption.
#include <cstring>

#include "app/MainDlg.h"
#include "mail/NewMailDlg.h"
#include "res/ResourceIds.h"

namespace {
// One byte of the 64-byte szTip stays free for the terminator: a tip of 80 characters is cut to 63
// and szTip[63] becomes 0.
constexpr std::size_t kTipLength = 63;
// The switches whose marks the popup copies from the main menu; one left out here would show its
// mark as the menu resource has it.
constexpr UINT kMarkedCommands[] = {ids::kCmdEnableCheck, ids::kCmdKeepOnline, ids::kCmdKeepIcq};

// The window and id together name the icon to the shell, so adding, changing and removing must
// pass the same pair.
NOTIFYICONDATAA Record(HWND owner, UINT id) {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof(NOTIFYICONDATAA);
    data.hWnd = owner;
    data.uID = id;
    return data;
}

void CopyTip(NOTIFYICONDATAA& data, const CString& tip) {
    std::size_t n = std::min(tip.size(), kTipLength);
    std::memcpy(data.szTip, tip.data(), n);
    data.szTip[n] = 0;
}
}  // namespace

static_assert(sizeof(NOTIFYICONDATAA::szTip) == 64);

BOOL CMainDlg::AddTrayIcon(UINT id, HICON icon, const char* tip) {
    NOTIFYICONDATAA data = Record(m_hWnd, id);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_TRAYNOTIFY;
    data.hIcon = icon;
    CopyTip(data, tip ? tip : "");
    if (!Shell_NotifyIconA(NIM_ADD, &data)) return FALSE;
    // A host that draws the menu itself never asks for our popup.
    ::SetTrayIconMenu(m_hWnd, id, ids::kTrayMenu);
    return TRUE;
}

void CMainDlg::HideToTray() {
    // Without a tray that shows the icon a hidden window could never be
    // brought back: it goes to the taskbar instead.
    if (::IsTrayIconShown(m_hWnd, ids::kIcon))
        ShowWindow(SW_HIDE);
    else if (!IsIconic())
        ShowWindow(SW_MINIMIZE);
}

// With NIF_TIP alone the shell keeps the icon and callback message as they are. The prefix takes 9
// of the 63 characters, which leaves 54 for the text.
BOOL CMainDlg::SetTrayTip(const CString& text) {
    NOTIFYICONDATAA data = Record(m_hWnd, ids::kIcon);
    data.uFlags = NIF_TIP;
    CopyTip(data, "QuorLine " + text);
    return Shell_NotifyIconA(NIM_MODIFY, &data);
}

BOOL CMainDlg::RemoveTrayIcon(UINT id) {
    NOTIFYICONDATAA data = Record(m_hWnd, id);
    return Shell_NotifyIconA(NIM_DELETE, &data);
}

void CMainDlg::OnTrayNotify(WPARAM, LPARAM mouseMessage) {
    switch (static_cast<UINT>(mouseMessage)) {
        case NIN_BALLOONUSERCLICK:
            // The new-mail balloon (or the desktop notification standing in
            // for it) was clicked: the notice it tells of comes forward.
            if (m_notice && m_notice->m_hWnd) {
                m_notice->ShowWindow(SW_SHOW);
                m_notice->SetForegroundWindow();
                return;
            }
            [[fallthrough]];
        case WM_LBUTTONDBLCLK:
            ShowWindow(SW_SHOW);
            ShowWindow(SW_RESTORE);
            SetForegroundWindow();
            return;
        case WM_RBUTTONUP: {
            HMENU menu = LoadMenuA(nullptr, ids::kTrayMenu);
            if (!menu) return;
            HMENU mainMenu = GetMenu();
            for (UINT id : kMarkedCommands) {
                UINT state = GetMenuState(mainMenu, id, MF_BYCOMMAND);
                if (state == MF_CHECKED)
                    CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
                else if (state == 0)
                    CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
            }
            POINT cursor{};
            GetCursorPos(&cursor);
            // Without the foreground the popup would not close on a click elsewhere.
            if (::GetForegroundWindow() != m_hWnd) SetForegroundWindow();
            TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0,
                           m_hWnd, nullptr);
            PostMessage(WM_LBUTTONUP, 0, 0);
            DestroyMenu(menu);
            return;
        }
        default:
            return;
    }
}

// Builds one text for both title and tip: connected, with m_keepIcq and m_schedule set, it reads
// "Online Keep for ICQ. Auto Check Email".
void CMainDlg::UpdateStatusCaption() {
    CString text;
    if (IsConnected(0)) {
        text = "Online ";
        if (m_keepIcq) text += "Keep for ICQ.";
        if (m_checkOnline || m_schedule) text += " Auto Check Email";
    } else {
        text = "Offline ";
        if (m_schedule) text += "Schedule Check Email";
    }
    SetWindowText("QuorLine " + text);
    SetTrayTip(text);
}
