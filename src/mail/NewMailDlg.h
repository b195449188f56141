// CNewMailDlg: the new-mail notice (dialog 133), modeless, made by the main
// window when the background check finds new mail. On a connection the
// schedule dialled it warns of the hang-up and counts the seconds; OK holds
// the line.
#pragma once

#include "platform/afx/Controls.h"
#include "platform/afx/Dialog.h"

class CNewMailDlg : public CDialog {
  public:
    static constexpr UINT kCountTimer = 1;
    static constexpr UINT kCountPeriodMs = 907;
    static constexpr int kLastTick = 30;

    explicit CNewMailDlg(CWnd* parent = nullptr);
    ~CNewMailDlg() override;

    BOOL m_scheduled;
    CStatic m_label;
    CString m_text;
    CString m_countdown;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR id);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The counter text one second on: "0:29" gives "0:30", "0:59" "1:00".
    static CString NextSecond(const CString& countdown);

  private:
    void PrintHeadless() const;
    int m_ticks = 1;
    bool m_printed = false;
};
