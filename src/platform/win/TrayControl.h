// What tests may ask of the tray.
#pragma once

#include <optional>
#include <string>

#include "platform/win/WinTypes.h"

namespace win {

struct TrayIconState {
    std::string tip;
    UINT callback;
    bool hasIcon;
    std::string balloonTitle;  // the last balloon shown
    std::string balloonText;
};

// Keeps tray icons without a tray host (tests run offscreen, where none is).
void UseVirtualTray(bool on);
// Whether that virtual tray shows the icons (as a tray host would), or none
// does (a desktop without a tray).
void ShowVirtualTray(bool shown);
// The icon the owner holds under that id, or nothing.
std::optional<TrayIconState> GetTrayIcon(HWND owner, UINT id);

}  // namespace win
