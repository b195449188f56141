#include "platform/win/Icons.h"

#include "platform/win/WinApi.h"

// The resources live in a static library, whose unreferenced objects the
// linker drops: registering them here keeps them in the program.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

namespace win {

// Icon 128 is the program's own, drawn in res/.
QIcon IconFor(HICON icon) {
    static const bool registered = (RegisterResources(), true);
    (void)registered;
    auto id = reinterpret_cast<std::uintptr_t>(icon);
    // One icon for the process: each new one would render and cache its own
    // pixmaps, so a dialog made again and again (the new-mail notice) would
    // fill the pixmap cache.
    static const QIcon* program = new QIcon(QStringLiteral(":/res/icon128.svg"));
    if (id == 128) return *program;
    return {};
}

}  // namespace win

HICON LoadIconA(void*, UINT id) {
    return id == 128 ? reinterpret_cast<HICON>(static_cast<std::uintptr_t>(id)) : nullptr;
}
