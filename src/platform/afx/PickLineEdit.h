// CPickLineEdit: an edit control that cannot be typed into and that copies
// a double-clicked line into another box (its target).
#pragma once

#include "platform/afx/Controls.h"

class CPickLineEdit : public CEdit {
  public:
    ~CPickLineEdit() override;
    // The box that receives a picked line (not owned); none until set.
    CEdit* m_target = nullptr;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void OnLButtonDblClk();
    void OnChar();
    BOOL OnSetCursor();
};
