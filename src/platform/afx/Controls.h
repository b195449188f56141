// The control classes: thin objects on the layer's control windows.
#pragma once

#include "platform/afx/Wnd.h"

class CEdit : public CWnd {
  public:
    void LineScroll(int lines, int chars = 0);
    void SetSel(int start, int end);
    int GetLineCount();
    // The index of the first character of a line; -1: the caret's line.
    int LineIndex(int line = -1) const;
    void ScrollCaret();
};

class CButton : public CWnd {
  public:
    int GetCheck() const;
    void SetCheck(int check);
};

class CStatic : public CWnd {};

class CListBox : public CWnd {
  public:
    int AddString(const CString& text);
    int InsertString(int index, const CString& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    CString GetText(int index) const;
    void SetHorizontalExtent(int pixels);
};

// An up-down control: steps its buddy edit within its range.
class CSpinButtonCtrl : public CWnd {
  public:
    CWnd* SetBuddy(CWnd* buddy);
    void SetRange(int lower, int upper);
};
