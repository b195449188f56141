#include "app/MainDlg.h"

#include <cstdio>

#include "dialing/ConnectionState.h"
#include "dialing/PhonebookEntries.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/WinApp.h"
#include "platform/reg/RegApi.h"
#include "platform/win/Modal.h"
#include "res/ResourceIds.h"
#include "settings/Passwords.h"
#include "settings/PlainPasswords.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {
constexpr char kStartCaption[] = "QuorLine V3.10   ";
constexpr char kTrayTip[] = "QuorLine V3.10";
constexpr UINT kLastTimerId = 18;

// Hidden fields that another thread writes to hand text over to the window.
// They are only ever read into their members, never pushed back: a refresh
// between the hand-over and its read would write the old text over it.
struct HandOverField {
    int id;
    CString CMainDlg::*member;
};
constexpr HandOverField kHandOverFields[] = {
    {ids::kEvent, &CMainDlg::m_event},
    {ids::kMailSummary, &CMainDlg::m_mailSummary},
};
}  // namespace

CMainDlg::CMainDlg(CWnd* parent)
    : CDialog(ids::kMainDialog, parent),
      m_checkNowDial(0),
      m_keepIcq(0),
      m_checkOnline(0),
      m_schedule(0),
      m_keepOnline(0),
      m_dialing(0),
      m_hold(0),
      m_mailThread(nullptr),
      m_hIcon(LoadIconA(nullptr, ids::kIcon)),
      m_hRasConn(0),
      m_exitWhenConnected(0),
      m_retry(0),
      m_planIndex(0),
      m_limitedTime(0),
      m_delay(0),
      m_scheduleDial(0),
      m_interval(0),
      m_shortInterval(0),
      m_notice(nullptr),
      m_checkMailDlg(nullptr) {}

const afx::MessageMap<CMainDlg>& CMainDlg::Messages() {
    using T = CMainDlg;
    static const afx::MessageMap<T> map = {
        afx::Message<T>(WM_DESTROY,
                        [](T& d, WPARAM, LPARAM) {
                            d.OnDestroy();
                            return LRESULT{0};
                        }),
        afx::Message<T>(WM_SHOWWINDOW,
                        [](T& d, WPARAM w, LPARAM l) {
                            d.OnShowWindow(static_cast<BOOL>(w), static_cast<UINT>(l));
                            return LRESULT{0};
                        }),
        afx::Message<T>(WM_SIZE,
                        [](T& d, WPARAM w, LPARAM l) {
                            d.OnSize(static_cast<UINT>(w), LOWORD(static_cast<std::uintptr_t>(l)),
                                     HIWORD(static_cast<std::uintptr_t>(l)));
                            return LRESULT{0};
                        }),
        afx::Message<T>(WM_GETMINMAXINFO,
                        [](T& d, WPARAM, LPARAM l) {
                            d.OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(l));
                            return LRESULT{0};
                        }),
        afx::Message<T>(WM_TIMER,
                        [](T& d, WPARAM w, LPARAM) {
                            d.OnTimer(w);
                            return LRESULT{0};
                        }),
        afx::Message<T>(WM_TRAYNOTIFY,
                        [](T& d, WPARAM w, LPARAM l) {
                            d.OnTrayNotify(w, l);
                            return LRESULT{0};
                        }),
        afx::Command<T>(ids::kStart, &T::OnStart),
        afx::Command<T>(ids::kStop, &T::OnStop),
        afx::Command<T>(ids::kNext, &T::OnNext),
        afx::Command<T>(ids::kEventCommand, &T::OnEvent),
        afx::Command<T>(ids::kDialCommand, &T::OnDial),
        afx::Command<T>(ids::kCmdCheckNow, &T::OnCheckEmailNow),
        afx::Command<T>(ids::kCmdEnableCheck, &T::OnEnableCheckEmail),
        afx::Command<T>(ids::kCmdDisconnectExit, &T::OnDisconnectAndExit),
        afx::Command<T>(ids::kCmdKeepIcq, &T::OnKeepIcq),
        afx::Command<T>(ids::kCmdKeepOnline, &T::OnKeepConnection),
    };
    return map;
}

BOOL CMainDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (afx::Dispatch(Messages(), *this, message, wParam, lParam, result)) return TRUE;
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CMainDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, ids::kLog, m_logEdit);
    DDX_Text(dx, ids::kLog, m_log);
    DDX_Text(dx, ids::kElapsed, m_elapsed);
    if (dx->m_bSaveAndValidate)
        for (const HandOverField& field : kHandOverFields) DDX_Text(dx, field.id, this->*field.member);
}

BOOL CMainDlg::OnInitDialog() {
    // 1. The base class, which also runs the data exchange into the controls.
    CDialog::OnInitDialog();
    // 2. The icons.
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // 3. The start-up caption.
    SetWindowText(kStartCaption);
    // 4. Settings of an earlier version; a first run opens the sheet and
    //    stops the start-up here.
    if (!MigrateSettings(settings::kLayoutVersion)) {
        if (modal::IsHeadless()) {
            EndHeadlessFirstRun();
            return TRUE;
        }
        // The sheet opens over this run, and a call made in it reads what
        // is stored: the defaults of steps 7 and 8 are in place first.
        StoreStartupDefaults();
        return TRUE;
    }
    ProtectPlainPasswords();
    TellOfUnopenedPasswords();
    // 5. No owned dialogs, no worker, no dial yet.
    m_notice = nullptr;
    m_checkMailDlg = nullptr;
    m_mailThread = nullptr;
    m_scheduleDial = 0;
    m_checkNowDial = 0;
    m_dialing = 0;
    m_planIndex = 0;
    // 6. The tray icon.
    AddTrayIcon(ids::kIcon, m_hIcon, kTrayTip);
    // 7 and 8. The entry to dial and the call time limit.
    StoreStartupDefaults();
    // 9. The other call settings.
    ReadCallSettings();
    // 10. Idle.
    ResetToIdle();
    // 11. The switches, menu marks and standing timers.
    LoadSettings();
    // Nobody can set a headless run up while it runs.
    if (modal::IsHeadless() && HasNothingToDo()) {
        EndHeadlessIdle();
        return TRUE;
    }
    // 12. A connection that is already up: the on-connect actions, no dial.
    //     The window is shown once this returns, so it hides shortly after.
    if (OnConnected(0)) {
        StartTimer(14, 700);
        return TRUE;
    }
    // 13. Dial at once when asked to; the window stays in view.
    if (CRegistry(settings::kSettingsKey, HKEY_CURRENT_USER).ReadNumber(settings::kAutoStartDial)) {
        StartTimer(11, 300);
        return TRUE;
    }
    // 14. Otherwise hide to the tray shortly.
    UpdateStatusCaption();
    StartTimer(14, 700);
    if (CWnd* start = GetDlgItem(ids::kStart)) start->SetFocus();
    return FALSE;
}

void CMainDlg::StoreStartupDefaults() {
    // 7. The phonebook entry to dial: the first one when none is set.
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    m_connection = reg.ReadString(settings::kConnection);
    if (m_connection.empty()) {
        CString entries = EnumPhonebookEntries();
        if (entries.empty())
            AfxMessageBox("No available DUN entry found, Check Dial-Up Networking settings.");
        m_connection = entries.substr(0, entries.find("\r\n"));
        reg.WriteString(settings::kConnection, m_connection);
    }
    // 8. The call time limit, 60 seconds unless set.
    m_limitedTime = static_cast<int>(reg.ReadNumber(settings::kLimitedTime));
    if (m_limitedTime == 0) {
        m_limitedTime = settings::kDefaultLimitedTime;
        reg.WriteNumber(settings::kLimitedTimeAtStartUp, settings::kDefaultLimitedTime);
    }
}

void CMainDlg::ReadCallSettings() {
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    m_delay = static_cast<int>(reg.ReadNumber(settings::kDelay));
    m_exitWhenConnected = static_cast<BOOL>(reg.ReadNumber(settings::kExitWhenConnected));
    m_userName = reg.ReadString(settings::kUserName);
    m_password = reg.ReadString(settings::kPassword);
}

void CMainDlg::OnSize(UINT type, int cx, int cy) {
    if (type == SIZE_MINIMIZED && cx == 0 && cy == 0) {
        // Minimising sends the window to the tray, where a tray shows its
        // icon; else it stays on the taskbar.
        HideToTray();
        return;
    }
    Default();
    CWnd* log = GetDlgItem(ids::kLog);
    if (!log) return;
    log->SetWindowPos(nullptr, 0, 0, cx - 20, cy - 70, SWP_NOMOVE | SWP_NOZORDER);
    for (int rule : {ids::kTopRule, ids::kButtonRule})
        if (CWnd* w = GetDlgItem(rule)) w->SetWindowPos(nullptr, 0, 0, cx - 1, 2, SWP_NOMOVE | SWP_NOZORDER);
}

void CMainDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    if (info) info->ptMinTrackSize = {250, 180};
    Default();
}

BOOL CMainDlg::StartTimer(UINT id, UINT periodMs) {
    if (SetTimer(id, periodMs, nullptr)) return TRUE;
    m_log += "Warning: Cannot Settimer " + afx::Decimal(id) + "\r\n";
    RefreshLog();
    return FALSE;
}

void CMainDlg::RefreshLog() {
    // Only the part written since the last refresh is looked at: this runs
    // on every log line and every second of a call.
    if (m_logSeen > m_log.size()) m_logSeen = 0;
    // Headless runs stream every new log line to standard output.
    if (modal::IsHeadless() && m_logSeen < m_log.size()) {
        for (std::size_t i = m_logSeen; i < m_log.size(); ++i)
            if (m_log[i] != '\r') std::fputc(m_log[i], stdout);
        std::fflush(stdout);
    }
    if (m_log.size() > kLogBytes + kLogTrimBytes) {
        // The oldest lines go up to the first line that starts within the
        // newest kLogBytes; a newest line longer than that stays whole.
        std::size_t end = m_log.find('\n', m_log.size() - kLogBytes - 1);
        if (end == CString::npos || end + 1 == m_log.size()) end = m_log.rfind('\n', m_log.size() - 2);
        if (end != CString::npos) m_log.erase(0, end + 1);
    }
    m_logSeen = m_log.size();
    UpdateData(FALSE);
    m_logEdit.LineScroll(9999, 0);
}

void CMainDlg::Log(const CString& line) {
    m_log += line + "\r\n";
    RefreshLog();
}

void CMainDlg::ResetToIdle() {
    for (UINT id = 1; id <= kLastTimerId; ++id) KillTimer(id);
    StartTimer(9, 10000);
    if (m_keepIcq) StartTimer(10, 7000);
    if (m_checkOnline) StartTimer(12, 60000);
    if (m_schedule) StartTimer(13, 60000);
    GetDlgItem(ids::kStop)->EnableWindow(FALSE);
    GetDlgItem(ids::kNext)->EnableWindow(FALSE);
    GetDlgItem(ids::kStart)->EnableWindow(TRUE);
    m_dialing = 0;
    m_elapsed.clear();
    RefreshLog();
}

BOOL CMainDlg::IsConnected(BOOL hangUp) {
    ConnectionAnswer answer = AskConnected(hangUp);
    if (answer.clearDialing && IsWindowThread()) m_dialing = 0;
    return answer.connected;
}
