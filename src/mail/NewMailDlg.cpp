/*
 * Shows the mail summary and, on a scheduled connection, a running counter beside the hang-up
 * warning. OnInitDialog reads m_scheduled, so the owner sets it before Create; m_text must be
 * filled before the first show, when the headless print reads it. The counter is display only: the
 * main window hangs up by its own timer, unless OnOK has set m_hold.
 */
#include "mail/NewMailDlg.h"

#include <cstdio>

#include "app/MainDlg.h"
#include "mail/MailboxSweep.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/WinApp.h"
#include "platform/win/Modal.h"
#include "res/ResourceIds.h"

namespace {
constexpr char kHeading[] = "New Emails detected on Server";
constexpr char kWarning[] = "QuorLine will disconnect in 30 seconds, click OK to hold connection.";
}  // namespace

CNewMailDlg::CNewMailDlg(CWnd* parent) : CDialog(ids::kNewMailDialog, parent), m_scheduled(FALSE) {}

CNewMailDlg::~CNewMailDlg() {
    if (m_hWnd) DestroyWindow();
}

void CNewMailDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, ids::kNoticeWarning, m_label);
    DDX_Text(dx, ids::kMailText, m_text);
    DDX_Text(dx, ids::kMailCount, m_countdown);
}

BOOL CNewMailDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_label.ShowWindow(SW_HIDE);
    if (!m_scheduled) return TRUE;
    m_label.ShowWindow(SW_SHOWNORMAL);
    m_countdown = "0:00";
    SetTimer(kCountTimer, kCountPeriodMs, nullptr);
    return TRUE;
}

// Minutes come from the first character alone, so the text must stay below ten minutes. An empty
// text counts as 0:00 and gives "0:01".
CString CNewMailDlg::NextSecond(const CString& countdown) {
    int minutes = countdown.empty() ? 0 : countdown[0] - '0';
    int seconds = countdown.size() < 2 ? 0 : afx::ToNumber(countdown.substr(countdown.size() - 2));
    if (++seconds > 59) {
        seconds = 0;
        ++minutes;
    }
    return afx::Decimal(minutes) + ":" + (seconds < 10 ? "0" : "") + afx::Decimal(seconds);
}

void CNewMailDlg::OnTimer(UINT_PTR) {
    Default();
    // m_ticks starts at 1, so 29 ticks show 0:01 to 0:29 and the 30th clears the counter: 30 times
    // 907 ms is 27.2 seconds, ahead of the main window's 30.
    if (++m_ticks > kLastTick) {
        KillTimer(kCountTimer);
        m_ticks = 1;
        m_label.ShowWindow(SW_HIDE);
        m_countdown.clear();
        UpdateData(FALSE);
        return;
    }
    m_countdown = NextSecond(m_countdown);
    UpdateData(FALSE);
}

void CNewMailDlg::OnOK() {
    KillTimer(kCountTimer);
    if (auto* main = dynamic_cast<CMainDlg*>(AfxGetMainWnd())) main->m_hold = TRUE;
    CDialog::OnOK();
}

void CNewMailDlg::PrintHeadless() const {
    // Without a screen the notice is read on standard output.
    std::printf("%s\n", kHeading);
    for (const CString& line : CMailboxSweep::Lines(m_text)) std::printf("%s\n", line.c_str());
    if (m_scheduled) std::printf("%s\n", kWarning);
    std::fflush(stdout);
}

BOOL CNewMailDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The id is not looked at: any timer set on this window would advance the counter.
    if (message == WM_TIMER) {
        OnTimer(wParam);
        if (result) *result = 0;
        return TRUE;
    }
    // m_printed keeps a later show from printing the notice again.
    if (message == WM_SHOWWINDOW && wParam && !m_printed && modal::IsHeadless()) {
        m_printed = true;
        PrintHeadless();
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}
