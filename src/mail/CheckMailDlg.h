// CCheckMailDlg: the check-now dialog (dialog 135), modeless. It waits for
// the line (asking the main window to dial when it is down and the main
// window is not dialling), runs a worker that checks every mailbox and shows
// its progress, hands the summary to the main window and hangs up again when
// it dialled and no server held any message.
#pragma once

#include "platform/afx/Dialog.h"

class CWinThread;
class CMainDlg;

class CCheckMailDlg : public CDialog {
  public:
    static constexpr UINT kOpenTimer = 1;
    static constexpr UINT kLineTimer = 2;
    static constexpr UINT kWorkerTimer = 3;
    static constexpr char kTitle[] = "QuorLine Checking Email";

    explicit CCheckMailDlg(CWnd* parent = nullptr);
    ~CCheckMailDlg() override;

    CString m_status;
    int m_count;
    BOOL m_dialedHere;
    CWinThread* m_worker;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR id);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    void OnOpened();
    void OnLineWait();
    void OnWorkerWait();
    BOOL WorkerRuns() const;
    void SetButtonText(const char* text);
    CMainDlg* Main() const;
};

// The worker; its argument is the dialog's window.
UINT CheckNowThread(void* param);
