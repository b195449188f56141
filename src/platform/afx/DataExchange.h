// Data exchange between dialog members and controls, with validation: when
// reading the controls, the first value that fails tells the user, puts the
// focus in its control and stops the exchange there.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CWnd;

class CDataExchange {
  public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // Tells the user nothing more: marks the exchange failed with the focus
    // in the last control exchanged.
    void Fail();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    BOOL m_failed = FALSE;
    int m_idLastControl = 0;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
// Integers: a text that is not one fails with "Please enter an integer.".
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Check(CDataExchange* dx, int id, BOOL& value);
// Binds a control object to the dialog's control of that id (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Range of the integer just exchanged: "Please enter an integer between %1 and %2.".
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);

namespace afx {
// The whole text as a decimal integer (blanks around it allowed), or FALSE.
BOOL ParseInteger(const CString& text, long long* value);
}  // namespace afx
