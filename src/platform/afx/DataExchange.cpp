/*
 * Moves values between a dialog's controls and variables: m_bSaveAndValidate TRUE reads the
 * controls, FALSE fills them. One CDataExchange goes through a whole series of calls, and DDX_Text
 * and DDX_Check pass Stopped first, which records the control's id or, after a failure, ends the
 * call with the value untouched. A DDV check has to follow the DDX call of its value directly,
 * because Fail puts the focus in the last recorded control.
 */
#include "platform/afx/DataExchange.h"

#include <cctype>
#include <climits>

#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"

namespace {
HWND Control(CDataExchange* dx, int id) {
    return ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
}

// After a failure the exchange stops: nothing more is read or shown.
bool Stopped(CDataExchange* dx, int id) {
    if (dx->m_failed) return true;
    dx->m_idLastControl = id;
    return false;
}

void FailWith(CDataExchange* dx, const CString& message) {
    AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
    dx->Fail();
}

template <class T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long low, long long high) {
    if (Stopped(dx, id)) return;
    // Formatted in both directions: if the dialog has no such control, DDX_Text leaves the text
    // alone, so a read parses the old value back and keeps it.
    CString text = afx::Decimal(value);
    DDX_Text(dx, id, text);
    if (!dx->m_bSaveAndValidate) return;
    long long v = 0;
    // The range is checked in long long, before the cast can wrap: 4294967295 passes for a UINT
    // but not for an int, and -1 the other way round. The variable changes only after the check
    // passes.
    if (!afx::ParseInteger(text, &v) || v < low || v > high) {
        FailWith(dx, "Please enter an integer.");
        return;
    }
    value = static_cast<T>(v);
}
}  // namespace

void CDataExchange::Fail() {
    m_failed = TRUE;
    if (HWND h = Control(this, m_idLastControl)) ::SetFocus(h);
}

BOOL afx::ParseInteger(const CString& text, long long* value) {
    std::size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = i < n && text[i] == '-';
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t digits = i;
    long long v = 0;
    for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + (text[i] - '0');
        // Stopping here keeps the next multiplication far from overflow, however many digits
        // follow. 4294967296 itself still gets through and is left to the caller's range check.
        if (v > 1LL << 32) return FALSE;
    }
    // Refuses "" and a lone "-". Text after the number, as in "12 3", fails below, and *value is
    // written only on success.
    if (i == digits) return FALSE;
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i != n) return FALSE;
    *value = negative ? -v : v;
    return TRUE;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (Stopped(dx, id)) return;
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
    ExchangeInteger(dx, id, value, INT_MIN, INT_MAX);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    ExchangeInteger(dx, id, value, 0, UINT_MAX);
}

void DDX_Check(CDataExchange* dx, int id, BOOL& value) {
    if (Stopped(dx, id)) return;
    HWND h = Control(dx, id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        value = ::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE : FALSE;
    else
        ::SendMessageA(h, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // An object already bound is left as it is, so each exchange may repeat the call.
    if (control.m_hWnd) return;
    if (HWND h = Control(dx, id)) control.Attach(h);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    // After a failed read the variable still holds its old value; checking that would bring up a
    // second message for one wrong entry.
    if (!dx->m_bSaveAndValidate || dx->m_failed) return;
    if (value >= minValue && value <= maxValue) return;
    FailWith(dx, "Please enter an integer between " + afx::Decimal(minValue) + " and " +
                     afx::Decimal(maxValue) + ".");
}
