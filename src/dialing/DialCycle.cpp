// The dial cycle of the main window: Start, Stop, Next, the hidden Dial and
// Event commands, the call itself and the timers that pace it (2: call time
// limit, 3: call-time counter, 4: redial delay, 11: wait for a free line).
#include <atomic>
#include <cstring>

#include "app/MainDlg.h"
#include "dialing/DialEvents.h"
#include "dialing/ElapsedCounter.h"
#include "dialing/NumberPlan.h"
#include "res/ResourceIds.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr UINT kLastTimerId = 18;
constexpr char kMonitorTitle[] = "Dial-Up Networking Monitor";
constexpr char kMonitorProgram[] = "rasmon.exe";
constexpr char kTooLongMessage[] = "Cannot dial: the number, entry name, user name or password is too long.";
constexpr char kUnopenedMessage[] =
    "Cannot dial: the stored password cannot be opened; enter it again in Configuration.";

// Where the notification hands its text over. Written on the window thread
// before RasDialA starts, read on the service's thread.
std::atomic<HWND> s_mainWnd{nullptr};
std::atomic<HWND> s_eventCtl{nullptr};

// The platform's text for a code, read through a buffer of the given size.
PlatformErrorText PlatformText(DWORD bufferSize) {
    return [bufferSize](DWORD code, CString& text) -> BOOL {
        CString buffer(bufferSize, '\0');
        if (RasGetErrorStringA(code, buffer.data(), bufferSize) != 0) return FALSE;
        text = buffer.c_str();
        return TRUE;
    };
}

// Copies text into a field of fieldSize characters (its terminator extra);
// false when it does not fit.
template <std::size_t N>
bool Fill(char (&field)[N], const CString& text) {
    if (text.size() >= N) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// A call that failed or was never placed: the idle buttons, and the dials
// of the mail checks that waited for it are over.
void EndFailedDial(CMainDlg& dlg) {
    dlg.GetDlgItem(ids::kStop)->EnableWindow(FALSE);
    dlg.GetDlgItem(ids::kNext)->EnableWindow(FALSE);
    dlg.GetDlgItem(ids::kStart)->EnableWindow(TRUE);
    dlg.UpdateStatusCaption();
    dlg.m_scheduleDial = 0;
    dlg.m_checkNowDial = 0;
    if (dlg.m_schedule) dlg.StartTimer(13, 60000);
}

void RasDialNotify(HRASCONN handle, UINT, RASCONNSTATE state, DWORD error, DWORD) {
    std::optional<DialEvent> event = DialEventFor(state, error, PlatformText(1024));
    if (!event) return;
    if (event->hangUp) RasHangUpA(handle);
    HWND main = s_mainWnd.load();
    if (HWND ctl = s_eventCtl.load()) ::SetWindowTextA(ctl, event->text.c_str());
    if (main) ::SendMessageA(main, WM_COMMAND, ids::kEventCommand, 0);
}

}  // namespace

void CMainDlg::OnStart() {
    StartTimer(11, 300);
    m_planIndex = 0;
}

void CMainDlg::OnLineFreeWait() {
    RASCONNSTATUS status{};
    status.dwSize = sizeof status;
    DWORD rc = RasGetConnectStatusA(m_hRasConn, &status);
    // Our own connection being up is no call in progress either: the Dial
    // command then finds it and runs the on-connect actions, where waiting
    // for the handle to go would wait for as long as the connection lasts.
    bool connected = rc == 0 && status.rasconnstate == RASCS_Connected;
    if (rc != ERROR_INVALID_HANDLE && !connected) return;
    KillTimer(11);
    PostMessage(WM_COMMAND, ids::kDialCommand, 0);
}

void CMainDlg::OnDial() {
    if (m_dialing) return;
    // Looked up first: starting a monitor that is not installed would fork
    // and fail on every call.
    if (!::FindWindowA(nullptr, kMonitorTitle) &&
        ::SearchPathA(nullptr, kMonitorProgram, nullptr, 0, nullptr, nullptr))
        ::WinExec(kMonitorProgram, SW_MINIMIZE);
    m_dialing = 1;
    if (OnConnected(0)) {
        m_dialing = 0;
        return;
    }
    // The look above may have hung up a dead connection of our entry, which
    // clears the flag; this call is under way all the same.
    m_dialing = 1;
    for (UINT id = 1; id <= kLastTimerId; ++id) KillTimer(id);
    LoadNumberPlan();
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    m_connection = reg.ReadString(settings::kConnection);
    m_limitedTime = static_cast<int>(reg.ReadNumber(settings::kLimitedTime));
    // A limit of 0 would end every call at once: 0 stands for the default.
    if (m_limitedTime == 0) m_limitedTime = settings::kDefaultLimitedTime;
    ReadCallSettings();
    PlaceCall();
}

void CMainDlg::LoadNumberPlan() {
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    PlanSettings s;
    for (int i = 0; i < 3; ++i) s.super[i] = reg.ReadString(settings::kSuper[i], settings::kNumbersKey);
    s.after = reg.ReadString(settings::kAfter, settings::kNumbersKey);
    s.retry = static_cast<BOOL>(reg.ReadNumber(settings::kRetry, settings::kNumbersKey));
    s.prefix = reg.ReadString(settings::kPrefix, settings::kNumbersKey);
    s.normal = reg.ReadString(settings::kNormal, settings::kNumbersKey);
    for (int i = 0; i < 3; ++i) m_super[i] = s.super[i];
    m_after = s.after;
    m_retry = s.retry;
    m_prefix = s.prefix;
    if (BuildNumberPlan(s, m_normal, m_plan)) Log(kPlanTruncatedMessage);
}

void CMainDlg::PlaceCall() {
    CString number = NextNumber(m_plan, m_planIndex);
    m_log += "Dialing " + number + " ...... \r\n";
    if (IsIconic()) SetWindowText("QuorLine Dialing " + number);
    SetTrayTip("Dialing " + number);
    RefreshLog();

    s_mainWnd = m_hWnd;
    CWnd* eventCtl = GetDlgItem(ids::kEvent);
    s_eventCtl = eventCtl ? eventCtl->m_hWnd : nullptr;

    // The password is open only while the call is placed.
    CString password;
    if (!OpenPassword(m_password, &password)) {
        Log(kUnopenedMessage);
        m_dialing = 0;
        EndFailedDial(*this);
        return;
    }
    RASDIALPARAMS params{};
    params.dwSize = sizeof params;
    bool fits = Fill(params.szEntryName, m_connection) && Fill(params.szPhoneNumber, number) &&
                Fill(params.szUserName, m_userName) && Fill(params.szPassword, password);
    WipePassword(password);
    m_hRasConn = 0;
    if (!fits) {
        // Cut short, these would dial the wrong number or log in wrongly.
        std::memset(params.szPassword, 0, sizeof params.szPassword);
        Log(kTooLongMessage);
        m_dialing = 0;
        EndFailedDial(*this);
        return;
    }
    DWORD rc = RasDialA(nullptr, nullptr, &params, 1, reinterpret_cast<void*>(&RasDialNotify), &m_hRasConn);
    std::memset(params.szPassword, 0, sizeof params.szPassword);
    if (rc != 0) {
        CString text = DialErrorText(rc, PlatformText(256));
        RasHangUpA(m_hRasConn);
        Log(text);
        m_dialing = 0;
        EndFailedDial(*this);
        return;
    }
    GetDlgItem(ids::kStop)->EnableWindow(TRUE);
    GetDlgItem(ids::kNext)->EnableWindow(TRUE);
    GetDlgItem(ids::kStart)->EnableWindow(FALSE);
    if (!SetTimer(2, static_cast<UINT>(m_limitedTime) * 1000, nullptr)) {
        MessageBox("Cannot set timer, close some programs and try again later.", "QuorLine",
                   MB_ICONINFORMATION);
        PostMessage(WM_CLOSE);
    }
    StartTimer(3, 970);
    m_elapsed = "0:00";
    RefreshLog();
}

void CMainDlg::OnEvent() {
    m_dialing = 0;
    KillTimer(3);
    KillTimer(2);
    UpdateData(TRUE);
    if (m_event == kConnectedEvent) {
        OnConnected(1);
        return;
    }
    if (!m_event.empty()) Log(m_event);
    m_elapsed.clear();
    switch (ClassifyEvent(m_event)) {
        case EventClass::NoDialTone:
            if (m_keepOnline) {
                StartDialToneWait();
            } else {
                StartTimer(9, 10000);
            }
            break;
        case EventClass::Redial:
            StartTimer(4, static_cast<UINT>(m_delay) * 1000 + 100);
            return;
        case EventClass::Connected:
        case EventClass::Empty:
            return;
        case EventClass::Other:
            if (m_keepOnline) KillTimer(9);
            Log(" KeepOnline disabled.");
            break;
    }
    EndFailedDial(*this);
}

void CMainDlg::OnCallTimeLimit() {
    KillTimer(3);
    KillTimer(2);
    RasHangUpA(m_hRasConn);
    m_dialing = 0;
    StartTimer(4, static_cast<UINT>(m_delay) * 1000 + 100);
    m_log += "Time out.\r\n";
    if (IsIconic()) SetWindowText("QuorLine Time out");
    RefreshLog();
}

void CMainDlg::TickElapsed() {
    m_elapsed = NextElapsed(m_elapsed);
    RefreshLog();
}

void CMainDlg::OnRedialDelay() {
    if (OnConnected(0)) {
        KillTimer(4);
        return;
    }
    KillTimer(4);
    StartTimer(11, 300);
}

void CMainDlg::OnStop() {
    RasHangUpA(m_hRasConn);
    m_dialing = 0;
    // A stop ends what a check-now or schedule dial was for.
    m_checkNowDial = 0;
    m_scheduleDial = 0;
    Log("Stop!");
    UpdateStatusCaption();
    ResetToIdle();
}

void CMainDlg::OnNext() {
    for (UINT id = 1; id <= kLastTimerId; ++id) KillTimer(id);
    GetDlgItem(ids::kStop)->EnableWindow(FALSE);
    GetDlgItem(ids::kNext)->EnableWindow(FALSE);
    GetDlgItem(ids::kStart)->EnableWindow(TRUE);
    RasHangUpA(m_hRasConn);
    m_dialing = 0;
    Log("Next phone number.");
    StartTimer(4, static_cast<UINT>(m_delay) * 1000);
}
