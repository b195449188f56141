/*
 * Puts the five settings pages, members of the sheet itself, under tabs and adds the help button
 * to the title bar.
 */
#include "config/ConfigSheet.h"

CConfigSheet::CConfigSheet(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
    // The order here fixes the tabs and what selectPage counts from 0.
    AddPage(&m_numbers);
    AddPage(&m_configuration);
    AddPage(&m_connection);
    AddPage(&m_launch);
    AddPage(&m_email);
}

CConfigSheet::~CConfigSheet() = default;

BOOL CConfigSheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    // The title bar's "?" for the pages' pop-up help.
    ModifyStyleEx(0, WS_EX_CONTEXTHELP);
    return result;
}
