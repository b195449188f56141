// Data exchange between dialog members and controls.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CWnd;

class CDataExchange {
  public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    BOOL m_failed = FALSE;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Check(CDataExchange* dx, int id, BOOL& value);
// Binds a control object to the dialog's control of that id (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
