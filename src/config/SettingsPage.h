// The pattern every configuration page shares: a change marks the page
// modified (Apply is enabled), F1 or the "?" asks for the pop-up help of the
// control, and applying ends by reloading the main window's settings.
#pragma once

#include "platform/afx/MessageMap.h"
#include "platform/afx/PropertyPage.h"

class CSettingsPage : public CPropertyPage {
  public:
    using CPropertyPage::CPropertyPage;

    // The handler of every change notification a page maps.
    void OnControlChanged();
    // WM_HELP: the pop-up topic of the control asked about.
    BOOL OnHelpInfo(const HELPINFO* info);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Pop-up topics are the control's id above this base.
    static constexpr DWORD kHelpPopupBase = 0x60000;

  protected:
    // LoadSettings on the application's main window, if there is one.
    static void ReloadMainWindow();
    // A page's own map first, then the shared messages.
    template <class T>
    BOOL Route(const afx::MessageMap<T>& map, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        if (afx::Dispatch(map, static_cast<T&>(*this), message, wParam, lParam, result)) return TRUE;
        return CSettingsPage::OnWndMsg(message, wParam, lParam, result);
    }
};
