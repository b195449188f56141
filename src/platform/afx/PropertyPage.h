// CPropertyPage: one page of a property sheet, built from its dialog
// template as a child of the sheet the first time its tab is chosen.
#pragma once

#include "platform/afx/Dialog.h"
#include "platform/afx/RuntimeClass.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
  public:
    explicit CPropertyPage(UINT templateId);
    ~CPropertyPage() override;

    virtual const afx::RuntimeClass* GetRuntimeClass() const { return nullptr; }
    // The sheet's OK or Apply, for a page whose window exists; FALSE keeps the
    // sheet open on this page.
    virtual BOOL OnApply();
    virtual BOOL OnSetActive();
    // Leaving the page: the controls are taken into the values; FALSE (the
    // exchange failed) keeps the page shown.
    virtual BOOL OnKillActive();

    // Marks the page changed, which enables the sheet's Apply button.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_modified; }
    // The tab text: the caption of the page's template.
    CString GetCaption() const;
    CPropertySheet* GetSheet() const { return m_sheet; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  private:
    friend class CPropertySheet;
    BOOL CreatePage(CPropertySheet* sheet, int x, int y);
    CPropertySheet* m_sheet = nullptr;
    BOOL m_modified = FALSE;
    bool m_initialising = false;
};
