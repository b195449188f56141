// The Launch page (dialog 105): the programs started once connected.
#pragma once

#include "config/SettingsPage.h"
#include "platform/afx/Controls.h"

// The list box holds the working copy between OnInitDialog, which fills it from the registry, and
// OnApply, which stores its lines; OnAddNew and OnRemove edit just the box and mark the page
// modified.
class CLaunch : public CSettingsPage {
  public:
    CLaunch();
    ~CLaunch() override;
    const afx::RuntimeClass* GetRuntimeClass() const override { return &kClass; }
    static const afx::RuntimeClass kClass;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnAddNew();
    void OnRemove();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CListBox m_list;  // 1048
    CString m_path;   // 1049

  private:
    static const afx::MessageMap<CLaunch>& Messages();
};
