// CConfigSheet: the program's settings, five pages under tabs, built anew at
// every opening. The pages read their settings as the sheet is built (Launch
// and Email when their windows are made).
#pragma once

#include "config/ConfigurationPage.h"
#include "config/ConnectionPage.h"
#include "config/EmailPage.h"
#include "config/Launch.h"
#include "config/NumbersPage.h"
#include "platform/afx/PropertySheet.h"

class CConfigSheet : public CPropertySheet {
  public:
    explicit CConfigSheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CConfigSheet() override;
    BOOL OnInitDialog() override;

    // In tab order.
    CNumbersPage m_numbers;
    CConfigurationPage m_configuration;
    CConnectionPage m_connection;
    CLaunch m_launch;
    CEmailPage m_email;
};
