// The Numbers page (dialog 106): the phone-number plan, with import and
// export of number-list files.
#pragma once

#include "config/SettingsPage.h"
#include "platform/afx/Controls.h"

// Holds the phone-number settings as plain members, loaded by the constructor and stored by
// OnApply. OnImport changes m_normal alone, whereas OnExport reads it together with the three
// super sets.
class CNumbersPage : public CSettingsPage {
  public:
    CNumbersPage();
    ~CNumbersPage() override;
    const afx::RuntimeClass* GetRuntimeClass() const override { return &kClass; }
    static const afx::RuntimeClass kClass;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnApply() override;
    void OnImport();
    void OnExport();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CEdit m_normalEdit;  // 1022
    CString m_after;
    CString m_super1;
    CString m_super2;
    CString m_super3;
    // No initialiser here; the constructor sets it from the registry.
    BOOL m_retry;
    CString m_normal;
    CString m_prefix;

  private:
    static const afx::MessageMap<CNumbersPage>& Messages();
};
