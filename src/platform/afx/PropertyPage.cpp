#include "platform/afx/PropertyPage.h"

#include "platform/afx/PropertySheet.h"
#include "platform/win/Peer.h"

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId) {}

CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::OnApply() {
    return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

void CPropertyPage::SetModified(BOOL changed) {
    // Showing the values while the page is made is not a change.
    if (m_initialising) return;
    m_modified = changed;
    if (m_sheet) m_sheet->PageChanged();
}

CString CPropertyPage::GetCaption() const {
    const res::DialogTemplate* t = res::FindDialog(m_templateId);
    return t ? t->caption : CString();
}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, int x, int y) {
    const res::DialogTemplate* t = res::FindDialog(m_templateId);
    if (!t) return FALSE;
    HWND h = win::BuildChildDialog(*t, sheet->m_hWnd, x, y);
    if (!h) return FALSE;
    m_sheet = sheet;
    m_parent = sheet;
    Attach(h);
    SendMessage(WM_INITDIALOG, 0, 0);
    return m_hWnd == h;
}

BOOL CPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_INITDIALOG: {
            m_initialising = true;
            BOOL r = OnInitDialog();
            m_initialising = false;
            if (result) *result = r;
            return TRUE;
        }
        case WM_CLOSE:
            return TRUE;  // a page has no close box of its own
        default:
            // Not the dialog's OK and Cancel: those are the sheet's.
            return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}
