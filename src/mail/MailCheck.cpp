// The background mail check: a worker visits every mailbox while the line is
// up and hands the summary to the main window, which waits for it with
// timer 16 and announces a summary that differs from the last one. On a
// connection the schedule dialled, the line goes down again afterwards.
#include "app/CloseOwned.h"
#include "app/MainDlg.h"
#include "mail/MailboxSweep.h"
#include "mail/NewMailDlg.h"
#include "platform/afx/Time.h"
#include "platform/afx/WinThread.h"
#include "res/ResourceIds.h"

namespace {

constexpr UINT kWorkerWait = 16;
constexpr UINT kNoticeHangUp = 17;
constexpr UINT kNoticeHangUpMs = 30000;
constexpr UINT kLastTimerId = 18;

CString JoinLines(const std::vector<CString>& lines) {
    CString text;
    for (const CString& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

// The worker. Its argument is field 1041; the failed mailboxes go to the
// field beside it. It never writes the status log itself.
UINT MailCheckThread(void* param) {
    HWND summaryField = static_cast<HWND>(param);
    CMailboxSweep sweep;
    sweep.Run();
    // Failures first: the window reads both once the worker has ended.
    ::SetWindowTextA(::GetDlgItem(::GetParent(summaryField), ids::kMailFailures),
                     JoinLines(sweep.failures()).c_str());
    // A summary with a failure in it would announce mail that was only not
    // seen this time; the whole summary is dropped. Of any length, it is
    // handed over whole.
    if (!sweep.summary().empty() && !sweep.failed()) ::SetWindowTextA(summaryField, sweep.summary().c_str());
    return 0;
}

BOOL CMainDlg::StartMailCheck() {
    if (!IsConnected(0)) return FALSE;
    if (afx::IsRunning(m_mailThread)) return FALSE;
    // A worker whose end nobody saw (an all-stop ended timer 16) is let go.
    if (m_mailThread) m_mailThread->Release();
    m_mailThread = nullptr;
    m_log += CTime::GetCurrentTime().Format("%H:%M") + " Check Email\r\n";
    RefreshLog();
    SetTrayTip("Checking Email");
    for (UINT id = 1; id <= kLastTimerId; ++id) KillTimer(id);
    CWnd* field = GetDlgItem(ids::kMailSummary);
    m_mailThread = AfxBeginThread(MailCheckThread, field ? field->m_hWnd : nullptr, THREAD_PRIORITY_NORMAL);
    StartTimer(kWorkerWait, 1000);
    return TRUE;
}

void CMainDlg::OnMailWorkerWait() {
    if (afx::IsRunning(m_mailThread)) return;
    KillTimer(kWorkerWait);
    UpdateData(TRUE);
    if (m_mailThread) m_mailThread->Release();
    m_mailThread = nullptr;
    ResetToIdle();
    UpdateStatusCaption();
    // The mailboxes that could not be checked, before anything else.
    if (CWnd* failures = GetDlgItem(ids::kMailFailures)) {
        for (const CString& line : CMailboxSweep::Lines(failures->GetWindowText()))
            m_log += "Check Email failed: " + line + "\r\n";
        failures->SetWindowText("");
        RefreshLog();
    }
    BOOL newMail = !m_mailSummary.empty() && m_mailSummary != m_lastMailSummary;
    if (newMail) {
        ::Beep(0, 0);
        CloseOwned(m_notice);
        auto* notice = new CNewMailDlg(this);
        notice->m_scheduled = m_scheduleDial ? TRUE : FALSE;
        notice->Create(ids::kNewMailDialog, this);
        notice->m_text = m_mailSummary;
        notice->UpdateData(FALSE);
        notice->ShowWindow(SW_SHOW);
        notice->SetForegroundWindow();
        m_notice = notice;
        ShowMailBalloon(m_mailSummary);
    }
    if (m_scheduleDial) {
        if (!newMail) {
            OnDisconnectAndExit();  // only hangs up while m_scheduleDial is set
        } else {
            m_hold = 0;
            StartTimer(kNoticeHangUp, kNoticeHangUpMs);
        }
        m_scheduleDial = 0;
        StartTimer(13, 60000);
    }
    if (newMail) m_lastMailSummary = m_mailSummary;
}

void CMainDlg::OnNoticeHangUp() {
    KillTimer(kNoticeHangUp);
    if (!m_hold) {
        m_scheduleDial = 1;
        OnDisconnectAndExit();
        m_scheduleDial = 0;
    }
    m_hold = 0;
}
