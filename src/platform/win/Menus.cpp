// Menus are resources, not windows: a table of their own maps handles to
// item trees. Check marks live on the items; Qt actions follow them.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <cstring>
#include <map>
#include <memory>

#include "platform/win/MenuBar.h"
#include "platform/win/Modal.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Template.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"

namespace win {
namespace {

// One menu entry. A non-null sub makes it a submenu, whose tree is destroyed with this one. The
// QPointer turns null when Qt deletes the action, so marks can still be changed after a popup has
// gone.
struct Item {
    UINT id = 0;
    std::string text;
    bool separator = false;
    UINT state = 0;  // MF_CHECKED, MF_GRAYED
    HMENU sub = nullptr;
    QPointer<QAction> action;
};

struct Menu {
    std::vector<Item> items;
};

std::map<std::uintptr_t, std::unique_ptr<Menu>>& menus() {
    static std::map<std::uintptr_t, std::unique_ptr<Menu>> table;
    return table;
}
// Counts up without reusing values, so the handle of a destroyed menu finds nothing rather than a
// newer menu, and null is not handed out.
std::uintptr_t g_nextMenu = 0x10;

Menu* FindMenu(HMENU h) {
    auto it = menus().find(reinterpret_cast<std::uintptr_t>(h));
    return it == menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu() {
    auto v = g_nextMenu++;
    menus()[v] = std::make_unique<Menu>();
    return reinterpret_cast<HMENU>(v);
}

// Copies a template's items into the table, submenus first by recursion. An entry with neither
// text nor popup is a separator.
HMENU Build(const std::vector<res::MenuItem>& items) {
    HMENU h = NewMenu();
    for (const auto& it : items) {
        Item item;
        item.id = it.id;
        item.text = it.text;
        item.separator = it.text.empty() && it.popup.empty();
        if (!it.popup.empty()) item.sub = Build(it.popup);
        FindMenu(h)->items.push_back(std::move(item));
    }
    return h;
}

// The item for a command anywhere in the tree, or by position at this level.
Item* Locate(HMENU h, UINT id, UINT flags) {
    Menu* m = FindMenu(h);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) return id < m->items.size() ? &m->items[id] : nullptr;
    // Depth first, and the first match wins. A submenu's own entry and separators are passed over,
    // so their ids can't be mistaken for a command.
    for (auto& item : m->items) {
        if (!item.sub && !item.separator && item.id == id) return &item;
        if (item.sub)
            if (Item* found = Locate(item.sub, id, flags)) return found;
    }
    return nullptr;
}

// Fills a Qt menu from the item tree in one of two ways. With chosen null, a click posts the
// command to the owner; otherwise the actions are just entered in the map with their ids, and the
// caller deals with the choice.
void Fill(QMenu* qmenu, HMENU h, HWND owner, std::map<QAction*, UINT>* chosen) {
    Menu* m = FindMenu(h);
    if (!m) return;
    for (auto& item : m->items) {
        if (item.separator) {
            qmenu->addSeparator();
        } else if (item.sub) {
            Fill(qmenu->addMenu(ToQt(item.text)), item.sub, owner, chosen);
        } else {
            QAction* a = qmenu->addAction(ToQt(item.text));
            // Just marked items start checkable, so Qt doesn't put a mark on a plain command when
            // it is clicked. CheckMenuItem makes an item checkable later if needed.
            a->setCheckable(item.state & MF_CHECKED);
            a->setChecked(item.state & MF_CHECKED);
            a->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
            // An item remembers one action: filling another Qt menu from the same tree moves the
            // link to the newest.
            item.action = a;
            if (chosen) {
                (*chosen)[a] = item.id;
            } else {
                UINT id = item.id;
                // Qt has already flipped a checkable action by now, so the mark is set back from
                // the item's state. The item is looked up again by handle and id, as the tree may
                // have been destroyed since.
                QObject::connect(a, &QAction::triggered, [owner, id, a, h] {
                    // The mark follows the program, not the click.
                    if (Item* it = Locate(h, id, MF_BYCOMMAND)) {
                        QSignalBlocker block(a);
                        a->setChecked(it->state & MF_CHECKED);
                    }
                    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
                });
            }
        }
    }
}

// Flattens the tree into three parallel lists, which must grow together. A submenu gives its
// contents but no entry of its own, and a separator gets id 0: Open (101), separator, Exit (102)
// gives 101, 0, 102.
void Collect(HMENU h, modal::Event& e) {
    Menu* m = FindMenu(h);
    if (!m) return;
    for (auto& item : m->items) {
        if (item.sub) {
            Collect(item.sub, e);
            continue;
        }
        e.items.push_back(item.text);
        e.itemIds.push_back(item.separator ? 0 : item.id);
        e.itemChecked.push_back(item.state & MF_CHECKED);
    }
}

}  // namespace

// The menu has no Qt parent, so the caller must delete it.
QMenu* BuildPopup(HMENU menu, HWND owner) {
    auto* popup = new QMenu();
    Fill(popup, menu, owner, nullptr);
    return popup;
}

// Just entries with a submenu appear on the bar; a command at the top level is left out. An
// unknown handle gives an empty bar.
QMenuBar* BuildMenuBar(HMENU menu, HWND owner, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    Menu* m = FindMenu(menu);
    if (!m) return bar;
    for (auto& item : m->items) {
        if (item.sub) Fill(bar->addMenu(ToQt(item.text)), item.sub, owner, nullptr);
    }
    return bar;
}

}  // namespace win

using namespace win;

// Each call builds a tree of its own, so marks set through one handle don't show in another.
// DestroyMenu frees it.
HMENU LoadMenuA(void*, UINT id) {
    const res::MenuTemplate* t = res::FindMenu(id);
    if (!t) return nullptr;
    return Build(t->items);
}

HMENU GetMenu(HWND hWnd) {
    Window* w = Find(hWnd);
    return w ? w->menu : nullptr;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    Menu* m = FindMenu(menu);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return nullptr;
    return m->items[static_cast<std::size_t>(pos)].sub;
}

// All bits set means no such item, which keeps it apart from 0, a plain item without marks.
UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    Item* item = Locate(menu, id, flags);
    if (!item) return 0xFFFFFFFFu;
    return item->state | (item->separator ? MF_SEPARATOR : 0) | (item->sub ? MF_POPUP : 0);
}

// check carries both the new mark and the way to look up id, by command or by position. Returns
// the mark before the change, or all bits set if there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
    Item* item = Locate(menu, id, check);
    if (!item) return 0xFFFFFFFFu;
    DWORD previous = item->state & MF_CHECKED;
    item->state = (item->state & ~MF_CHECKED) | (check & MF_CHECKED);
    if (item->action) {
        QSignalBlocker block(item->action.data());
        item->action->setCheckable(true);
        item->action->setChecked(item->state & MF_CHECKED);
    }
    FollowMark(menu, id, check);
    return previous;
}

// Greyed and disabled both switch the Qt action off. Returns the earlier flags, or -1 if there is
// no such item.
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
    Item* item = Locate(menu, id, enable);
    if (!item) return -1;
    BOOL previous = static_cast<BOOL>(item->state & (MF_GRAYED | MF_DISABLED));
    item->state = (item->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    if (item->action) item->action->setEnabled(!(item->state & (MF_GRAYED | MF_DISABLED)));
    return previous;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
    Menu* m = FindMenu(menu);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
    const Item& item = m->items[static_cast<std::size_t>(pos)];
    // A submenu has no command id and gives the same value as a position out of range.
    return item.sub ? 0xFFFFFFFFu : item.id;
}

int GetMenuStringA(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags) {
    Item* item = Locate(menu, id, flags);
    if (!item || !buffer || size <= 0) return 0;
    // Leaves room for the terminator: "Check mail" with size 6 copies "Check" and returns 5, the
    // length without the terminator.
    std::size_t n = std::min<std::size_t>(item->text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, item->text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

BOOL DestroyMenu(HMENU menu) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    // Submenus go first, since their handles are kept just in these items and would be lost with
    // the erase.
    for (auto& item : m->items)
        if (item.sub) DestroyMenu(item.sub);
    menus().erase(reinterpret_cast<std::uintptr_t>(menu));
    return TRUE;
}

// Offers the menu to the modal seam, and shows a Qt popup if that gives no answer. Either way
// chosen ends as a command id, or 0 when nothing was picked.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!FindMenu(menu)) return FALSE;
    modal::Event e{modal::Kind::PopupMenu};
    e.owner = owner;
    e.style = flags;
    Collect(menu, e);
    UINT chosen = 0;
    if (auto answer = modal::Offer(e)) {
        chosen = static_cast<UINT>(*answer);
    } else {
        QMenu popup;
        std::map<QAction*, UINT> ids;
        // Passing the map keeps the actions from posting by themselves; otherwise the owner would
        // get the command twice, or get it despite TPM_RETURNCMD.
        Fill(&popup, menu, owner, &ids);
        QPoint at(x, y);
        // x is the popup's right edge or centre here: at x = 500 a popup 120 wide starts at 380 or
        // at 440.
        if (flags & TPM_RIGHTALIGN)
            at.rx() -= popup.sizeHint().width();
        else if (flags & TPM_CENTERALIGN)
            at.rx() -= popup.sizeHint().width() / 2;
        QAction* a = RunMenu(popup, at);
        if (a && ids.count(a)) chosen = ids[a];
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}
