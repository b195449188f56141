#include "platform/afx/DataExchange.h"

#include "platform/afx/Wnd.h"

namespace {
HWND Control(CDataExchange* dx, int id) {
    return ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
}
}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND h = Control(dx, id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        CWnd* w = CWnd::FromHandle(h);
        value = w ? w->GetWindowText() : CString();
    } else {
        ::SetWindowTextA(h, value.c_str());
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    CString text = afx::Decimal(value);
    DDX_Text(dx, id, text);
    if (dx->m_bSaveAndValidate) value = static_cast<int>(afx::ToNumber(text));
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    CString text = afx::Decimal(value);
    DDX_Text(dx, id, text);
    if (dx->m_bSaveAndValidate) {
        long long v = afx::ToNumber(text);
        value = v < 0 ? 0 : static_cast<UINT>(v);
    }
}

void DDX_Check(CDataExchange* dx, int id, BOOL& value) {
    HWND h = Control(dx, id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        value = ::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE : FALSE;
    else
        ::SendMessageA(h, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd) return;
    if (HWND h = Control(dx, id)) control.Attach(h);
}
