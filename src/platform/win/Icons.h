// Icons by resource id. Internal to the layer.
#pragma once

#include <QIcon>

#include "platform/win/WinTypes.h"

namespace win {
QIcon IconFor(HICON icon);
}
