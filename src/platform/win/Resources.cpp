/*
 * Keeps a pointer to the catalog, not a copy, and finds dialogs and menus in it by id; results
 * point into it and are null without a catalog or match.
 */
#include "platform/win/Template.h"

namespace res {
namespace {
const Catalog* g_catalog = nullptr;
}

void SetCatalog(const Catalog* catalog) {
    g_catalog = catalog;
}
const Catalog* GetCatalog() {
    return g_catalog;
}

const DialogTemplate* FindDialog(UINT id) {
    if (!g_catalog) return nullptr;
    for (const auto& d : g_catalog->dialogs)
        if (d.id == id) return &d;
    return nullptr;
}

const MenuTemplate* FindMenu(UINT id) {
    if (!g_catalog) return nullptr;
    for (const auto& m : g_catalog->menus)
        if (m.id == id) return &m;
    return nullptr;
}

}  // namespace res
