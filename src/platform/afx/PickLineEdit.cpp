#include "platform/afx/PickLineEdit.h"

CPickLineEdit::~CPickLineEdit() = default;

BOOL CPickLineEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk();
            break;
        case WM_CHAR:
            OnChar();
            break;
        case WM_SETCURSOR:
            if (result) *result = OnSetCursor();
            return TRUE;
        default:
            return CEdit::OnWndMsg(message, wParam, lParam, result);
    }
    if (result) *result = 0;
    return TRUE;
}

void CPickLineEdit::OnLButtonDblClk() {
    // The edit's own double-click first: it puts the caret where the pointer is.
    Default();
    int start = LineIndex(-1);
    CString text = GetWindowText();
    CString line =
        start >= 0 && static_cast<std::size_t>(start) <= text.size() ? text.substr(start) : CString();
    std::size_t cr = line.find('\r');
    if (cr != CString::npos) line.erase(cr);
    SetSel(start, cr == CString::npos ? -1 : start + static_cast<int>(cr));
    ScrollCaret();
    std::size_t lf = line.find('\n');
    if (lf != CString::npos) line.erase(lf);
    if (m_target) m_target->SetWindowText(line);
}

void CPickLineEdit::OnChar() {
    // Typed characters never reach the edit.
}

BOOL CPickLineEdit::OnSetCursor() {
    // No text cursor: the pointer keeps its shape.
    return TRUE;
}
