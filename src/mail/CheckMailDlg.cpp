/*
 * Runs a mail check as a chain of timers, so the window stays responsive throughout. The opening
 * timer fires once and asks for a dial if needed, the line timer polls until the line is up or the
 * dial has ended, and the worker timer polls until the thread is done. The dialog and the main
 * window cooperate through m_checkNowDial, while the worker reports by writing into the dialog's
 * controls.
 */
#include "mail/CheckMailDlg.h"

#include "app/CloseOwned.h"
#include "app/MainDlg.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/WinThread.h"
#include "res/ResourceIds.h"

namespace {
constexpr char kChecking[] = "Hold on, checking Email ...";
constexpr char kConnecting[] = "Hold on, connecting to Internet ...";
constexpr char kCannotConnect[] = "Cannot connect, try again later.";
constexpr char kFinished[] = "Finished.";
}  // namespace

CCheckMailDlg::CCheckMailDlg(CWnd* parent)
    : CDialog(ids::kCheckMailDialog, parent), m_count(0), m_dialedHere(FALSE), m_worker(nullptr) {}

CCheckMailDlg::~CCheckMailDlg() {
    // The window goes first, while the object its messages reach is still whole.
    if (m_hWnd) DestroyWindow();
    // A worker that still runs goes on without an owner.
    if (m_worker) m_worker->Release();
}

// Null when the main window is missing or of another type, so callers test the result.
CMainDlg* CCheckMailDlg::Main() const {
    return dynamic_cast<CMainDlg*>(AfxGetMainWnd());
}

void CCheckMailDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, ids::kCheckStatus, m_status);
    DDX_Text(dx, ids::kMailCount, m_count);
}

BOOL CCheckMailDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_status = kChecking;
    UpdateData(FALSE);
    SetTimer(kOpenTimer, 300, nullptr);
    return TRUE;
}

void CCheckMailDlg::OnOK() {
    CDialog::OnOK();
}

void CCheckMailDlg::SetButtonText(const char* text) {
    if (CWnd* button = GetDlgItem(IDOK)) button->SetWindowText(text);
}

BOOL CCheckMailDlg::WorkerRuns() const {
    return afx::IsRunning(m_worker);
}

void CCheckMailDlg::OnOpened() {
    KillTimer(kOpenTimer);
    CMainDlg* main = Main();
    if (main && !main->IsConnected(0)) {
        m_status = kConnecting;
        UpdateData(FALSE);
        if (!main->m_dialing) {
            // Set before the command is posted, so that OnConnected finds it and goes back to idle
            // without launching programs or hiding the window.
            main->m_checkNowDial = 1;
            main->PostMessage(WM_COMMAND, ids::kStart, 0);
            m_dialedHere = TRUE;
        }
        SetButtonText("Cancel");
    }
    SetTimer(kLineTimer, 1000, nullptr);
}

void CCheckMailDlg::OnLineWait() {
    CMainDlg* main = Main();
    if (!main) return;
    if (main->IsConnected(0)) {
        // While an earlier worker still runs, the timer is left on and the next tick tries again.
        if (WorkerRuns()) return;
        KillTimer(kLineTimer);
        m_status = kChecking;
        UpdateData(FALSE);
        m_count = 0;
        // The finished worker's reference is given up before the pointer is overwritten.
        if (m_worker) m_worker->Release();
        m_worker = AfxBeginThread(CheckNowThread, m_hWnd, THREAD_PRIORITY_NORMAL);
        SetTimer(kWorkerTimer, 1000, nullptr);
        main->SetTrayTip("Checking Email");
        return;
    }
    // The dial cycle is still trying.
    if (main->m_checkNowDial || main->m_dialing) return;
    // The line is down and neither flag is set, so no dial is left to wait for.
    KillTimer(kLineTimer);
    if (CWnd* progress = GetDlgItem(ids::kMailText)) progress->SetWindowText(kCannotConnect);
    SetButtonText("OK");
    UpdateData(FALSE);
}

void CCheckMailDlg::OnWorkerWait() {
    if (WorkerRuns()) return;
    KillTimer(kWorkerTimer);
    CMainDlg* main = Main();
    if (!main) return;
    CWnd* summary = GetDlgItem(ids::kCheckSummary);
    main->m_lastMailSummary = summary ? summary->GetWindowText() : CString();
    main->SetTrayTip("Online");
    // The plain tip set above stays unless a case here applies; keeping for ICQ wins over the
    // automatic check.
    if (main->m_keepIcq)
        main->SetTrayTip("Online, keeping for ICQ");
    else if (main->m_checkOnline || main->m_schedule)
        main->SetTrayTip("Online, auto check Email");
    // The worker wrote the count straight into the control, so it must be read back before m_count
    // is tested.
    UpdateData(TRUE);
    // The worker writes the field only for a count of at least 1, so 0 also covers servers where
    // the login failed.
    if (m_dialedHere && m_count == 0) {
        // Only the hang-up is wanted: the flag makes the command leave the
        // program running.
        main->m_checkNowDial = 1;
        main->PostMessage(WM_COMMAND, ids::kCmdDisconnectExit, 0);
    } else {
        // The dial, if any, has served its purpose.
        main->m_checkNowDial = 0;
    }
    m_dialedHere = FALSE;
    m_status = kFinished;
    UpdateData(FALSE);
    SetButtonText("OK");
}

void CCheckMailDlg::OnTimer(UINT_PTR id) {
    if (id == kOpenTimer) OnOpened();
    if (id == kLineTimer) OnLineWait();
    if (id == kWorkerTimer) OnWorkerWait();
}

BOOL CCheckMailDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Timer messages end here and do not reach CDialog.
    if (message == WM_TIMER) {
        OnTimer(wParam);
        if (result) *result = 0;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CMainDlg::OnCheckEmailNow() {
    CloseOwned(m_checkMailDlg);
    // The dialog is modeless and outlives this call, so it is created on the heap and
    // m_checkMailDlg keeps hold of it.
    auto* dlg = new CCheckMailDlg(this);
    dlg->Create(ids::kCheckMailDialog, this);
    m_checkMailDlg = dlg;
    dlg->ShowWindow(SW_SHOW);
}
