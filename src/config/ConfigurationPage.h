// The Configuration page (dialog 103): start and exit switches, the redial
// delay, the call time limit and the two keep-connected switches.
#pragma once

#include "config/SettingsPage.h"
#include "platform/afx/Controls.h"

class CConfigurationPage : public CSettingsPage {
  public:
    CConfigurationPage();
    ~CConfigurationPage() override;
    const afx::RuntimeClass* GetRuntimeClass() const override { return &kClass; }
    static const afx::RuntimeClass kClass;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnKeepIcqOnline();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CSpinButtonCtrl m_limitedTimeSpin;  // 1018
    CSpinButtonCtrl m_delaySpin;        // 1016
    CButton m_keepIcqBox;               // 1047
    BOOL m_autoStartDial;
    BOOL m_exitWhenConnected;
    BOOL m_minimizeStart;
    BOOL m_alwaysOnTop;
    int m_limitedTime;
    int m_delay;
    BOOL m_keepIcqAlive;
    BOOL m_keepOnline;

  private:
    static const afx::MessageMap<CConfigurationPage>& Messages();
};
