/*
 * Turns a dialog widget's toolkit events into window messages. Resizes, state changes and the
 * close box become WM_SIZE and WM_CLOSE, while Enter and Esc become the WM_COMMAND of a button.
 * The widget keeps only the window's handle and looks the window up at each event, so one that
 * arrives after the window has gone does nothing. An inner widget forms the client area, apart
 * from the menu bar, and its resizing drives the size messages.
 */
#include "platform/win/DialogWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "platform/win/Peer.h"
#include "platform/win/Template.h"
#include "platform/win/Window.h"

namespace win {

// The client area: its size is the one the window's WM_SIZE reports.
class ClientArea : public QWidget {
  public:
    ClientArea(DialogWidget* owner) : QWidget(owner), m_owner(owner) {}

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_owner->SendSize();
    }

  private:
    DialogWidget* m_owner;
};

DialogWidget::DialogWidget(HWND handle) : m_handle(handle) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_client = new ClientArea(this);
    layout->addWidget(m_client);
}

// Delivers the client's size, with the width in the low word and the height in the high word: 300
// by 200 gives 200 * 65536 + 300. While the window is minimised nothing is sent, since changeEvent
// reports that state itself.
void DialogWidget::SendSize() {
    Window* w = Find(m_handle);
    if (!w || w->iconic || w->destroying) return;
    Deliver(m_handle, WM_SIZE, w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(m_client->width()), static_cast<WORD>(m_client->height())));
}

void DialogWidget::closeEvent(QCloseEvent* event) {
    // The close box asks the window; the window decides whether it goes.
    event->ignore();
    if (Find(m_handle)) Deliver(m_handle, WM_CLOSE, 0, 0);
}

void DialogWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager has framed the window: a placement made before now
    // gets its size.
    if (Window* w = Find(m_handle)) SettleFrame(w);
}

void DialogWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    Window* w = Find(m_handle);
    if (!w) return;
    bool minimized = windowState() & Qt::WindowMinimized;
    bool maximized = windowState() & Qt::WindowMaximized;
    // Set before SendSize reads it, so a window restored from minimised straight to maximised
    // reports SIZE_MAXIMIZED. A change between normal and maximised sends nothing here; its
    // WM_SIZE comes from the client's resize.
    w->zoomed = maximized;
    if (minimized && !w->iconic) {
        w->iconic = true;
        Deliver(m_handle, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (!minimized && w->iconic) {
        // Cleared first, because SendSize returns early while iconic is set.
        w->iconic = false;
        SendSize();
    }
}

// Handles Enter and Esc for a dialog and returns whether the key was used up. Esc sends IDCANCEL
// without looking for a button with that id.
bool DialogKey(HWND dialog, int key) {
    Window* w = Find(dialog);
    if (!w) return false;
    // A page's Enter and Esc belong to its sheet.
    if (w->parent && (w->style & WS_CHILD)) return DialogKey(w->parent, key);
    if (key == Qt::Key_Escape) {
        Deliver(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        HWND button = nullptr;
        for (HWND c : w->children)
            if (Window* cw = Find(c); cw && cw->id == w->defaultId) button = c;
        Window* bw = Find(button);
        // A disabled default button uses up Enter without a command. If no child has the default
        // id, the command still goes out, with a null control.
        if (bw && !bw->enabled) return true;
        Deliver(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->defaultId), BN_CLICKED),
                reinterpret_cast<LPARAM>(button));
        return true;
    }
    return false;
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
    // The numeric keypad's Enter carries KeypadModifier and must count as plain Enter; with any
    // other modifier, such as Ctrl, the key is left to the toolkit.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!DialogKey(m_handle, event->key())) QWidget::keyPressEvent(event);
}

bool DialogWidget::eventFilter(QObject* watched, QEvent* event) {
    // Multi-line edits without ES_WANTRETURN leave Enter to the dialog.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the key from the edit. Only Enter is taken here; other keys reach
        // the edit as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier))
            return DialogKey(m_handle, key->key());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace win
