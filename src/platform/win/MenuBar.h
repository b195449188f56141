// Menus of the layer: menu bars on dialogs and popup menus. Internal.
#pragma once

#include <QMenuBar>

#include "platform/win/WinTypes.h"

class QMenu;

namespace win {
QMenuBar* BuildMenuBar(HMENU menu, HWND owner, QWidget* parent);
// A popup whose items post their commands to owner and whose marks follow
// the menu's.
QMenu* BuildPopup(HMENU menu, HWND owner);
// A mark changed in a menu: tray menus handed to a host follow their
// owner's menu bar.
void FollowMark(HMENU menu, UINT command, UINT check);
}  // namespace win
