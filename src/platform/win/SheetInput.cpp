// A property sheet's own keys: its tabs are a bare tab bar, which knows no
// page keys, and the toolkit binds no key to the "?" mode, so the sheet
// binds both itself.
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QWhatsThis>

#include "platform/win/Peer.h"

namespace win {
namespace {

QTabBar* TabBar(HWND tabControl) {
    Window* w = Find(tabControl);
    return w && w->peer ? w->peer->findChild<QTabBar*>() : nullptr;
}

// Turns as a click on the tab would, so a page that refuses to be left stays.
void Turn(HWND tabControl, int step) {
    QTabBar* bar = TabBar(tabControl);
    if (!bar || bar->count() == 0) return;
    bar->setCurrentIndex((bar->currentIndex() + step + bar->count()) % bar->count());
}

}  // namespace

void InstallSheetKeys(HWND sheet, HWND tabControl) {
    Window* w = Find(sheet);
    if (!w || !w->peer) return;
    struct Binding {
        QKeyCombination keys;
        int step;
    };
    // Shift turns Tab into Backtab on the way in; both spellings are bound.
    const Binding turns[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const Binding& b : turns) {
        auto* shortcut = new QShortcut(QKeySequence(b.keys), w->peer);
        shortcut->setAutoRepeat(true);
        QObject::connect(shortcut, &QShortcut::activated,
                         [tabControl, step = b.step] { Turn(tabControl, step); });
    }
    // The "?" of the title bar is only drawn by some window managers.
    auto* help = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), w->peer);
    QObject::connect(help, &QShortcut::activated, [] { QWhatsThis::enterWhatsThisMode(); });
}

bool HasFocus(HWND window) {
    Window* w = Find(window);
    QWidget* focus = QApplication::focusWidget();
    return w && w->peer && focus && (focus == w->peer || w->peer->isAncestorOf(focus));
}

void FocusFirstControl(HWND dialog) {
    Window* d = Find(dialog);
    if (!d) return;
    for (HWND c : d->children) {
        Window* cw = Find(c);
        if (cw && cw->peer && (cw->style & WS_TABSTOP) && cw->visible && cw->enabled) {
            cw->peer->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace win
