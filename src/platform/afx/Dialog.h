// CDialog: a window built from a dialog template, run modal (DoModal, with a
// loop of the layer's own that ends only with EndDialog or WM_QUIT) or
// modeless (Create).
#pragma once

#include "platform/afx/Wnd.h"
#include "platform/win/Template.h"

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual long DoModal();
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Modeless, from a template the caller holds (windows of the layer's own,
    // such as the Remote Access service's prompt).
    BOOL CreateIndirect(const res::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    UINT templateId() const { return m_templateId; }

  protected:
    UINT m_templateId;
    CWnd* m_parent;
};
