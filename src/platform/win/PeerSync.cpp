// Keeps the widgets in step with the window objects, which hold the truth.
#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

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

// The frame the window manager put around a top-level window; none before
// it is shown.
QMargins FrameMargins(QWidget* p) {
    const QRect g = p->geometry(), f = p->frameGeometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// The toolkit's logical pixels and the screen's own: each screen scales
// from its top-left corner, which both share.
QScreen* ScreenAt(const QPoint& logical) {
    QScreen* s = QGuiApplication::screenAt(logical);
    return s ? s : QGuiApplication::primaryScreen();
}

QRect ToDeviceImpl(const QRect& r) {
    QScreen* s = ScreenAt(r.center());
    if (!s) return r;
    const qreal k = s->devicePixelRatio();
    const QPoint o = s->geometry().topLeft();
    return {o + (r.topLeft() - o) * k, r.size() * k};
}

QRect FromDeviceImpl(const QRect& r) {
    QScreen* found = nullptr;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect native(s->geometry().topLeft(), s->geometry().size() * s->devicePixelRatio());
        if (native.contains(r.center())) found = s;
    }
    if (!found) found = ScreenAt(r.topLeft());
    if (!found) return r;
    const qreal k = found->devicePixelRatio();
    const QPoint o = found->geometry().topLeft();
    return {o + (r.topLeft() - o) / k, r.size() / k};
}

// The window manager frames a window after it is asked to map it, and the
// toolkit reports no event for that when the window stays where it was:
// the frame is looked for a few times until it is known.
void WatchFrame(HWND handle, int tries = 40) {
    QTimer::singleShot(25, qApp, [handle, tries] {
        Window* w = Find(handle);
        if (!w || !w->pendingFrame) return;
        SettleFrame(w);
        if (w->pendingFrame && tries > 1) WatchFrame(handle, tries - 1);
    });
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
    // Unchanged text returns early and leaves the widget alone; "ab" growing to "abc" inserts only
    // "c". The test rests on shownText matching what the widget holds, so code that fills the
    // widget another way must update it too.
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

QRect ToDevice(const QRect& logical) {
    return ToDeviceImpl(logical);
}

QRect FromDevice(const QRect& device) {
    return FromDeviceImpl(device);
}

void SyncText(Window* w) {
    QWidget* p = w->peer;
    if (!p) return;
    QString text = ToQt(w->text);
    if (TopLevel(w)) {
        p->setWindowTitle(text);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(p)) {
        SetPlainText(w, e);
    } else if (auto* l = qobject_cast<QLineEdit*>(p)) {
        // setText moves the cursor to the end and drops the selection, so equal text is left
        // alone.
        if (l->text() != text) {
            QSignalBlocker block(l);
            l->setText(text);
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(p)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(p)) {
        g->setTitle(text);
    } else if (auto* lab = qobject_cast<QLabel*>(p)) {
        // Setting text on a label clears its picture, so a label showing one is skipped.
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
    SettleFrame(w);
    if (w->pendingFrame) WatchFrame(w->handle);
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
        // setChecked does nothing on a button that is not checkable, so this comes first.
        b->setCheckable(true);
        b->setChecked(w->check == BST_CHECKED);
    }
}

void SyncItems(Window* w) {
    auto* l = qobject_cast<QListWidget*>(w->peer.data());
    if (!l) return;
    QSignalBlocker block(l);
    // With an equal count the rows are renamed in place instead of rebuilt. The current row is set
    // last, since clear() drops it.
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
    if (!TopLevel(w)) {
        p->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return;
    }
    // The window's rectangle with its frame, in the screen's pixels.
    const QRect frame = FromDevice(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    const QMargins m = FrameMargins(p);
    p->setGeometry(frame.marginsRemoved(m));
    // Until the window manager has framed the window its frame is not
    // known: the size is set again once it is.
    w->pendingFrame = !p->isVisible() || m.isNull();
    w->placedFrame = frame;
}

void SettleFrame(Window* w) {
    QWidget* p = w->peer;
    if (!p || !w->pendingFrame || !p->isVisible() || w->iconic || w->zoomed) return;
    const QMargins m = FrameMargins(p);
    if (m.isNull()) return;
    w->pendingFrame = false;
    if (std::exchange(w->pendingCentre, false))
        Centre(w);
    else
        p->setGeometry(w->placedFrame.marginsRemoved(m));
}

void ReadGeometry(Window* w) {
    QWidget* p = w->peer;
    if (!p) return;
    if (TopLevel(w)) SettleFrame(w);
    QRect g = (w->iconic || w->zoomed) && p->normalGeometry().isValid() ? p->normalGeometry() : p->geometry();
    if (TopLevel(w) && w->pendingFrame && (w->iconic || w->zoomed))
        g = w->placedFrame;  // not shown in its normal state since it was placed
    else if (TopLevel(w))
        g = g.marginsAdded(FrameMargins(p));
    if (TopLevel(w)) g = ToDevice(g);
    w->normal = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void Centre(Window* w) {
    QWidget* p = w->peer;
    if (!p || !TopLevel(w)) return;
    // The screen of the window that owns it (the main window, also while
    // it is hidden), its work area, so panels do not cover the window.
    QScreen* screen = nullptr;
    for (Window* o = Find(w->owner); o && !screen; o = Find(o->owner))
        if (o->peer) screen = o->peer->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins m = FrameMargins(p);
    QRect frame = p->geometry().marginsAdded(m);
    frame.moveCenter(area.center());
    frame.moveTo(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
    p->move(frame.topLeft());
    // Before the window manager has framed the window its frame counts as
    // none, and the window would sit half a title bar low: it is centred
    // again once the frame is known.
    if (m.isNull()) {
        w->pendingCentre = w->pendingFrame = true;
        w->placedFrame = frame;
    }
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
            // Deferred, so a handler of this widget still on the stack can finish first.
            p->deleteLater();
        }
    }
    // Cleared at once, so the functions above return early though the widget may live a little
    // longer; a child's widget is only let go here, not deleted.
    w->peer = nullptr;
}

}  // namespace win
