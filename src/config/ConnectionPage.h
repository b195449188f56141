// The Connection page (dialog 104): the phonebook entry to dial, with its
// user name and password; the default entry and every entry, for picking.
#pragma once

#include "config/SettingsPage.h"
#include "platform/afx/PickLineEdit.h"

class CConnectionPage : public CSettingsPage {
  public:
    CConnectionPage();
    ~CConnectionPage() override;
    const afx::RuntimeClass* GetRuntimeClass() const override { return &kClass; }
    static const afx::RuntimeClass kClass;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CPickLineEdit m_defaultBox;    // 1021
    CEdit m_connectionBox;         // 1020
    CPickLineEdit m_availableBox;  // 1019
    CString m_connection;
    CString m_defaultConnection;
    CString m_availableConnections;
    CString m_password;
    CString m_userName;

  private:
    static const afx::MessageMap<CConnectionPage>& Messages();
};
