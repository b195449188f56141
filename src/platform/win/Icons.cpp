#include "platform/win/Icons.h"

#include "platform/win/WinApi.h"

namespace win {

// Icon 128 is the program's own, drawn in res/.
QIcon IconFor(HICON icon) {
    auto id = reinterpret_cast<std::uintptr_t>(icon);
    if (id == 128) return QIcon(QStringLiteral(":/res/icon128.svg"));
    return {};
}

}  // namespace win

HICON LoadIconA(void*, UINT id) {
    return id == 128 ? reinterpret_cast<HICON>(static_cast<std::uintptr_t>(id)) : nullptr;
}
