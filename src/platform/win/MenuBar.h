// Menus of the layer: menu bars on dialogs and popup menus. Internal.
#pragma once

#include <QMenuBar>

#include "platform/win/WinTypes.h"

namespace win {
QMenuBar* BuildMenuBar(HMENU menu, HWND owner, QWidget* parent);
}
