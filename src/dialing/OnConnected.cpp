// What the main window does once the configured connection is up, and the
// launch list it starts then.
#include "app/MainDlg.h"
#include "dialing/ConnectionState.h"
#include "dialing/LaunchPath.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

BOOL CMainDlg::OnConnected(BOOL fromEvent) {
    if (!fromEvent) {
        // The service's own reconnect prompt stands in the way of our dial:
        // close it and dial as if not connected.
        if (HWND prompt = ::FindWindowA(nullptr, kReconnectPromptTitle)) {
            ::SendMessageA(prompt, WM_CLOSE, 0, 0);
            return 0;
        }
        if (!IsConnected(0)) return 0;
    }
    m_dialing = 0;
    m_log += "Connected to Internet.\r\n";
    if (IsIconic()) SetWindowText("QuorLine Connected");
    RefreshLog();
    if (m_checkNowDial) {
        // The Check-now dialog goes on with its own mail check.
        UpdateStatusCaption();
        ResetToIdle();
        return 1;
    }
    if (m_scheduleDial) {
        // A dial of the offline schedule: the mail check takes over. When it
        // cannot start (the line went down again, a worker still runs),
        // nothing would restart the timers: the line the schedule dialled
        // goes again, as after a check without mail, and back to idle.
        if (!StartMailCheck()) OnDisconnectAndExit();  // only hangs up while m_scheduleDial is set
        return 1;
    }
    ResetToIdle();
    UpdateStatusCaption();
    LaunchPrograms();
    HideToTray();
    if (m_exitWhenConnected) PostMessage(WM_CLOSE);  // the connection stays up
    return 1;
}

void CMainDlg::LaunchPrograms() {
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    for (int i = 1; i <= settings::kLaunchLimit; ++i) {
        CString value = reg.ReadString((settings::kLaunchStem + afx::Decimal(i)).c_str());
        if (value.empty()) continue;
        LaunchPath path = SplitLaunchPath(value);
        m_log += "Launching " + path.fileName + " ......\r\n";
        RefreshLog();
        if (IsIconic()) SetWindowText("QuorLine Launch " + path.fileName);
        // The program starts in its own folder; ours stays where it is.
        if (!::CanEnterFolder(path.folder.c_str())) {
            MessageBox(("Cannot access " + path.folder).c_str(), "Launch error -QuorLine",
                       MB_ICONINFORMATION);
            continue;
        }
        ::WinExecIn(value.c_str(), SW_SHOWDEFAULT, path.folder.c_str());
    }
}
