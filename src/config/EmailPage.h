// The Email page (dialog 132): the mail accounts and the two mail-check
// schedules. It reads its values when its window is made.
#pragma once

#include "config/SettingsPage.h"
#include "platform/afx/Controls.h"

class CEmailPage : public CSettingsPage {
  public:
    CEmailPage();
    ~CEmailPage() override;
    const afx::RuntimeClass* GetRuntimeClass() const override { return &kClass; }
    static const afx::RuntimeClass kClass;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    void OnNewServer();
    void OnAddServer();
    void OnUpdateServer();
    void OnDeleteServer();
    void OnSelChangeServer();
    BOOL ValidateServerEntry();
    void ShowSelectedServer();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CListBox m_hiddenList;   // 1025: "server login password", the password plain
    CListBox m_visibleList;  // 1045: "server login"
    CString m_login;
    CString m_password;
    CString m_server;
    int m_interval = 0;
    BOOL m_schedule = 0;
    int m_shortInterval = 0;
    BOOL m_checkEmail = 0;
    int m_selected = -1;

  private:
    static const afx::MessageMap<CEmailPage>& Messages();
};
