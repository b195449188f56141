// Keeps the widgets in step with the window objects, which hold the truth.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QWindow>

#include "platform/win/FreedMemory.h"
#include "platform/win/Icons.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Peer.h"
#include "platform/win/WindowManagerState.h"

namespace win {

namespace {
bool TopLevel(Window* w) {
    return !w->parent;
}

// Topmost by itself or through an owner.
bool Topmost(Window* w) {
    for (int depth = 0; w && depth < 64; w = Find(w->owner), ++depth)
        if (w->topmost) return true;
    return false;
}

void SetStaysOnTop(QWidget* p, bool on) {
    Qt::WindowFlags flags = p->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* handle = p->windowHandle()) {
        // On the window itself: set on the widget, the flag would unmap the
        // window and map it again, and the window manager would place it
        // anew, a frame's width off at each change.
        p->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        p->setWindowFlags(flags);
    }
}

// The log only grows between most updates: append the new part instead of
// laying out the whole text again.
void SetPlainText(Window* w, QPlainTextEdit* e) {
    const std::string& now = w->text;
    const std::string& shown = w->shownText;
    QSignalBlocker block(e);
    if (now.size() >= shown.size() && now.compare(0, shown.size(), shown) == 0) {
        if (now.size() == shown.size()) return;
        QTextCursor cursor(e->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(ToQt(now.substr(shown.size()), true));
    } else {
        e->setPlainText(ToQt(now, true));
    }
    w->shownText = now;
}
}  // namespace

void SyncText(Window* w) {
    QWidget* p = w->peer;
    if (!p) return;
    QString text = ToQt(w->text);
    if (TopLevel(w)) {
        p->setWindowTitle(text);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(p)) {
        SetPlainText(w, e);
    } else if (auto* l = qobject_cast<QLineEdit*>(p)) {
        if (l->text() != text) {
            QSignalBlocker block(l);
            l->setText(text);
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(p)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(p)) {
        g->setTitle(text);
    } else if (auto* lab = qobject_cast<QLabel*>(p)) {
        if (lab->pixmap().isNull()) lab->setText(text);
    }
}

void SyncVisible(Window* w) {
    QWidget* p = w->peer;
    if (!p) return;
    if (!TopLevel(w)) {
        p->setVisible(w->visible);
        return;
    }
    if (!w->visible) {
        p->hide();
        return;
    }
    SyncOwner(w);
    if (w->iconic)
        p->showMinimized();
    else if (w->zoomed)
        p->showMaximized();
    else
        p->showNormal();
    // A modal run's window: the window manager gives it the focus when the
    // owner is clicked.
    if (ModalLoop::Of(w->handle) && p->windowHandle() && p->windowHandle()->transientParent()) MarkModal(p);
}

void SyncEnabled(Window* w) {
    if (QWidget* p = w->peer) p->setEnabled(w->enabled);
}

void SyncCheck(Window* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w->peer.data())) {
        QSignalBlocker block(b);
        b->setCheckable(true);
        b->setChecked(w->check == BST_CHECKED);
    }
}

void SyncItems(Window* w) {
    auto* l = qobject_cast<QListWidget*>(w->peer.data());
    if (!l) return;
    QSignalBlocker block(l);
    if (l->count() != static_cast<int>(w->items.size())) {
        l->clear();
        for (const auto& item : w->items) l->addItem(ToQt(item));
    } else {
        for (int i = 0; i < l->count(); ++i) l->item(i)->setText(ToQt(w->items[static_cast<std::size_t>(i)]));
    }
    l->setCurrentRow(w->curSel);
}

void SyncPlacement(Window* w) {
    QWidget* p = w->peer;
    const RECT& r = w->normal;
    if (!p || r.right <= r.left || r.bottom <= r.top) return;
    p->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void ReadGeometry(Window* w) {
    QWidget* p = w->peer;
    if (!p) return;
    QRect g = (w->iconic || w->zoomed) && p->normalGeometry().isValid() ? p->normalGeometry() : p->geometry();
    w->normal = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void SyncIcon(Window* w) {
    if (QWidget* p = w->peer; p && TopLevel(w))
        p->setWindowIcon(IconFor(w->iconBig ? w->iconBig : w->iconSmall));
}

void SyncTopmost(Window* w) {
    if (!w->peer || !TopLevel(w)) return;
    SetStaysOnTop(w->peer, Topmost(w));
    // What it owns follows it.
    for (HWND h : TopLevelWindows())
        if (Window* owned = Find(h); owned && owned->owner == w->handle && owned != w) SyncTopmost(owned);
}

void SyncOwner(Window* w) {
    QWidget* p = w->peer;
    if (!p || !TopLevel(w)) return;
    Window* owner = Find(w->owner);
    QWidget* op = owner ? owner->peer.data() : nullptr;
    // The window manager keeps an owned window above its owner, places it
    // with it and minimises it with it. A hidden or minimised owner would
    // take the window with it where nobody sees it (the new-mail notice of a
    // window hidden in the tray): then it comes up as a window of its own.
    bool carried = op && owner->visible && !owner->iconic && op->isVisible();
    // Before the window is made: a change of this flag later makes the
    // toolkit make the window anew at its showing.
    SetStaysOnTop(p, Topmost(w));
    if (carried || p->windowHandle()) {
        p->winId();
        if (carried) op->winId();
        // The toolkit names the owner to the window manager for dialogs only.
        Qt::WindowFlags flags = p->windowFlags();
        const Qt::WindowType type = carried ? Qt::Dialog : Qt::Window;
        if ((flags & Qt::WindowType_Mask) != type) {
            flags = (flags & ~Qt::WindowType_Mask) | type;
            p->overrideWindowFlags(flags);
            p->windowHandle()->setFlags(flags);
        }
        p->windowHandle()->setTransientParent(carried ? op->windowHandle() : nullptr);
        if (carried && ModalLoop::Of(w->handle)) MarkModal(p);
    }
}

void ScrollLines(Window* w, int lines) {
    if (auto* e = qobject_cast<QPlainTextEdit*>(w->peer.data())) {
        QScrollBar* bar = e->verticalScrollBar();
        bar->setValue(bar->value() + lines);
    }
}

void FocusPeer(Window* w) {
    if (QWidget* p = w->peer) p->setFocus();
}

void RaisePeer(Window* w) {
    if (QWidget* p = w->peer; p && TopLevel(w) && p->isVisible()) {
        p->raise();
        p->activateWindow();
    }
}

void DropPeer(Window* w) {
    if (QWidget* p = w->peer) {
        if (TopLevel(w)) {
            p->hide();
            // Its widgets go once the event loop is back; then what they held
            // goes back to the system.
            QObject::connect(p, &QObject::destroyed, [] { ReleaseFreedMemoryLater(); });
            p->deleteLater();
        }
    }
    w->peer = nullptr;
}

}  // namespace win
