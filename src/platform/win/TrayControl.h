// What tests may ask of the tray.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

class QAction;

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
// The virtual tray stands for a StatusNotifier host (no double-clicks; it
// draws the menu itself), else for an XEmbed tray.
void UseVirtualTrayHost(bool statusNotifier);
enum class TrayClick { Single, Double, Context };
// A click on the icon, as the host reports it.
void ClickVirtualTray(HWND owner, UINT id, TrayClick click);
// The menu handed to the host (empty: none), its items as the host shows them.
struct HandedTrayItem {
    std::string text;
    bool checked;
    QAction* action;  // trigger() chooses it
};
std::vector<HandedTrayItem> HandedTrayMenu(HWND owner, UINT id);

// The icon the owner holds under that id, or nothing.
std::optional<TrayIconState> GetTrayIcon(HWND owner, UINT id);

}  // namespace win
