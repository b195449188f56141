/*
 * Each method here turns one call into window messages sent to the control's own handle. The text,
 * items, selection and range live in the control window, and these classes add no fields of their
 * own to keep in step with it. The const methods call ::SendMessageA on m_hWnd directly, the
 * others go through the inherited SendMessage. Results are narrowed to int and handed back as they
 * come, so callers check for the message's own error values.
 */
#include "platform/afx/Controls.h"

#include <vector>

void CEdit::LineScroll(int lines, int chars) {
    // The message takes the horizontal count first and the vertical one second, the reverse of
    // this method's parameters.
    SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines);
}

void CEdit::SetSel(int start, int end) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

int CEdit::GetLineCount() {
    return static_cast<int>(SendMessage(EM_GETLINECOUNT));
}

int CButton::GetCheck() const {
    return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0));
}

void CButton::SetCheck(int check) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

int CListBox::AddString(const CString& text) {
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int CListBox::InsertString(int index, const CString& text) {
    return static_cast<int>(
        SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
}

int CListBox::DeleteString(int index) {
    return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index)));
}

void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}

int CListBox::GetCount() const {
    return static_cast<int>(::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0));
}

int CListBox::GetCurSel() const {
    return static_cast<int>(::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0));
}

int CListBox::SetCurSel(int index) {
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index)));
}

CString CListBox::GetText(int index) const {
    auto n = ::SendMessageA(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // A negative length means the list refused the index; the caller gets an empty string, just as
    // for an item with no text.
    if (n < 0) return {};
    // The length leaves out the terminator: a text of 5 characters needs 6 bytes. The vector
    // starts zeroed, so the string built from it ends even if nothing is copied in.
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    ::SendMessageA(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
    return CString(buf.data());
}

int CEdit::LineIndex(int line) const {
    return static_cast<int>(::SendMessageA(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
}

void CEdit::ScrollCaret() {
    SendMessage(EM_SCROLLCARET);
}

void CListBox::SetHorizontalExtent(int pixels) {
    SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(pixels));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    // The message answers with the previous buddy's handle, which becomes the return value; a null
    // buddy is passed on as a null handle.
    HWND old = reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr)));
    return CWnd::FromHandle(old);
}

void CSpinButtonCtrl::SetRange(int lower, int upper) {
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}
