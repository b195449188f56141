// The common controls (up-down, tab) and the input every control shares:
// typed characters, double-clicks and the pointer go through the control's
// messages first, so a program class bound to a control can take them over;
// F1 and the title bar's "?" ask the control's dialog for help (WM_HELP).
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/win/Peer.h"
#include "platform/win/WinApi.h"
#include "platform/win/WindowThread.h"

namespace win {
namespace {

// Gives Qt widgets the message behaviour of platform controls. ControlInput catches a widget's
// events and turns them into messages sent with Deliver, and ControlProc holds the default
// processing for those that reach it. The two sides share this flag: the filter clears it before
// delivering, ControlProc sets it when the default runs, and TakeDefaultInput then tells the
// filter whether the widget should act. Texts, selections, ranges and tab items are kept in Window
// and copied to the widgets by the helpers here, so a change to Window has to be followed by the
// matching sync call.
bool g_defaultInput = false;

bool Multiline(const Window* w) {
    return w->style & ES_MULTILINE;
}

// Text positions: the window holds bytes (lines ended by CR LF), the widget
// characters (lines ended by LF).
int QtPos(const Window* w, std::size_t byteIndex) {
    // The prefix is converted and its characters counted, so in multiline "a\r\nb" byte 3 is
    // character 2. An index past the end counts as the end.
    return static_cast<int>(
        ToQt(w->text.substr(0, std::min(byteIndex, w->text.size())), Multiline(w)).size());
}

std::size_t BytePos(const Window* w, const QString& shown, int qtPos) {
    // The reverse of QtPos, but measured on the text the widget shows: in "a\nb" of a multiline
    // control, position 2 gives the prefix "a\n", which is three bytes with its CR LF.
    return FromQt(shown.left(qtPos), Multiline(w)).size();
}

// Byte offsets of the selection. Without one both are the caret's place, and a peer that is
// neither kind of edit widget gives 0 and 0.
void Selection(Window* w, std::size_t* start, std::size_t* end) {
    QWidget* p = w->peer;
    *start = *end = 0;
    if (auto* l = qobject_cast<QLineEdit*>(p)) {
        int s = l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
        int e = l->hasSelectedText() ? l->selectionEnd() : l->cursorPosition();
        *start = BytePos(w, l->text(), s);
        *end = BytePos(w, l->text(), e);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(p)) {
        QTextCursor c = t->textCursor();
        *start = BytePos(w, t->toPlainText(), c.selectionStart());
        *end = BytePos(w, t->toPlainText(), c.selectionEnd());
    }
}

// The caret goes to start and the selection runs to end (-1: the text's end;
// a start of -1 removes the selection).
void Select(Window* w, long start, long end) {
    // All three positions are converted to characters before the widget is touched. A start of 0
    // with an end of -1 therefore selects the whole text.
    int length = QtPos(w, w->text.size());
    int s = start < 0 ? -1 : QtPos(w, static_cast<std::size_t>(start));
    int e = end < 0 ? length : QtPos(w, static_cast<std::size_t>(end));
    if (auto* l = qobject_cast<QLineEdit*>(w->peer.data())) {
        if (s < 0)
            l->deselect();
        else
            l->setSelection(s, e - s);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w->peer.data())) {
        QTextCursor c = t->textCursor();
        if (s < 0) {
            c.clearSelection();
        } else {
            // The first call puts anchor and caret at s; the second moves only the caret, which is
            // what makes the range a selection.
            c.setPosition(s);
            c.setPosition(e, QTextCursor::KeepAnchor);
        }
        // textCursor() gave a copy, so nothing changes on screen until it is set back.
        t->setTextCursor(c);
    }
}

// The default double-click: the caret to the clicked place, the word there selected.
void DoubleClickAt(Window* w, QPoint at) {
    if (auto* l = qobject_cast<QLineEdit*>(w->peer.data())) {
        l->setCursorPosition(l->cursorPositionAt(at));
        l->cursorWordBackward(false);
        l->cursorWordForward(true);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w->peer.data())) {
        // The point is relative to the whole widget, but cursorForPosition counts from the
        // viewport, which lies inside the frame.
        QTextCursor c = t->cursorForPosition(t->viewport()->mapFrom(t, at));
        c.select(QTextCursor::WordUnderCursor);
        t->setTextCursor(c);
    }
}

std::size_t LineIndex(Window* w, long line) {
    if (!Multiline(w)) return 0;
    if (line < 0) {
        std::size_t start, end;
        Selection(w, &start, &end);
        // A negative line means the one where the selection starts, so the search runs back from
        // the byte before it. At start 0 there is no such byte and start - 1 would wrap around.
        std::size_t nl = start == 0 ? std::string::npos : w->text.rfind('\n', start - 1);
        return nl == std::string::npos ? 0 : nl + 1;
    }
    std::size_t pos = 0;
    for (long i = 0; i < line; ++i) {
        pos = w->text.find('\n', pos);
        if (pos == std::string::npos) return static_cast<std::size_t>(-1);
        ++pos;
    }
    return pos;
}

void StepUpDown(HWND upDown, int delta) {
    Window* u = Find(upDown);
    Window* b = u ? Find(u->buddy) : nullptr;
    if (!b) return;
    // strtol reports a number out of range only through errno and does not clear it on success, so
    // an old value would spoil the test below.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(b->text.c_str(), &end, 10);
    // Text without a leading number, or one too large, counts as the low end before the step: an
    // empty buddy with the range 1 to 10 goes to 2 on an up step.
    if (end == b->text.c_str() || errno) value = u->rangeLow;
    // The range may be given upside down, and clamp needs its bounds in order.
    long low = std::min(u->rangeLow, u->rangeHigh), high = std::max(u->rangeLow, u->rangeHigh);
    value = std::clamp(value + delta, low, high);
    if (u->style & UDS_SETBUDDYINT) {
        std::string text = std::to_string(value);
        // Sent as a message and not written to the text directly, so a class bound to the buddy
        // sees the change. Without UDS_SETBUDDYINT the buddy's text is left alone.
        Deliver(b->handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void SyncTabBar(Window* w) {
    QTabBar* bar = w->peer ? w->peer->findChild<QTabBar*>() : nullptr;
    if (!bar) return;
    // Adding, removing and selecting tabs would otherwise emit currentChanged, and the handler in
    // MakeTabControl would take that for the user's choice and notify the owner.
    QSignalBlocker block(bar);
    while (bar->count() > static_cast<int>(w->items.size())) bar->removeTab(bar->count() - 1);
    for (std::size_t i = 0; i < w->items.size(); ++i) {
        if (static_cast<int>(i) < bar->count())
            bar->setTabText(static_cast<int>(i), ToQt(w->items[i]));
        else
            bar->addTab(ToQt(w->items[i]));
    }
    bar->setCurrentIndex(w->curSel);
}

void AskHelp(Window* w) {
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = w->id;
    info.hItemHandle = w->handle;
    GetCursorPos(&info.MousePos);
    // Goes to the control first; the WM_HELP case of ControlProc passes it up from there.
    Deliver(w->handle, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

class ControlInput : public QObject {
  public:
    ControlInput(QObject* parent, HWND handle) : QObject(parent), m_handle(handle) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter keeps a handle and looks the window up for each event, so it holds no pointer
        // to a Window that may have gone.
        Window* w = Find(m_handle);
        if (!w || !w->peer) return false;
        bool edit = w->className == "Edit";
        switch (event->type()) {
            case QEvent::KeyPress:
                return OnKey(w, static_cast<QKeyEvent*>(event), edit);
            case QEvent::MouseButtonDblClick: {
                if (!edit) return false;
                auto* mouse = static_cast<QMouseEvent*>(event);
                // The event may come from the viewport of a scroll area. DoubleClickAt expects a
                // point relative to the peer, so it is mapped before being packed into lParam: x
                // 40 and y 12 become 0x000C0028.
                QPoint at = static_cast<QWidget*>(watched)->mapTo(w->peer, mouse->position().toPoint());
                Deliver(m_handle, WM_LBUTTONDBLCLK, 0x0001 /* MK_LBUTTON */,
                        MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
                return true;  // the default processing, if it ran, did the widget's part
            }
            case QEvent::Enter: {
                if (!edit) return false;
                // A WM_CHAR or WM_SETCURSOR sent by other code leaves the flag set, so it is
                // cleared right before the delivery whose outcome is asked for.
                g_defaultInput = false;
                Deliver(m_handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_handle), 1 /* HTCLIENT */);
                QWidget* target = w->peer;
                // In a scroll area the pointer is over the viewport, so the cursor shape has to be
                // set there.
                if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
                if (TakeDefaultInput())
                    target->setCursor(Qt::IBeamCursor);
                else
                    target->setCursor(Qt::ArrowCursor);  // the pointer keeps its shape
                return false;
            }
            case QEvent::QueryWhatsThis:
                // Accepting tells the toolkit that there is help at this place.
                event->accept();
                return true;
            case QEvent::WhatsThis:
                AskHelp(w);
                // Taken but not accepted: the toolkit then ends the "?" mode
                // when the button comes up, so one click asks once.
                event->ignore();
                return true;
            default:
                return false;
        }
    }

  private:
    // True means the key is used up and the widget does not see it. F1 and the arrows of a control
    // with an up-down are tested before the edit check, so they work for other classes too.
    bool OnKey(Window* w, QKeyEvent* key, bool edit) {
        // The keypad bit is ignored, but F1 with Shift, Ctrl or Alt is left to the widget.
        if (key->key() == Qt::Key_F1 && !(key->modifiers() & ~Qt::KeypadModifier)) {
            AskHelp(w);
            return true;
        }
        if (w->upDown && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            StepUpDown(w->upDown, key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if (!edit || key->text().isEmpty()) return false;
        QChar c = key->text().front();
        bool character = c.isPrint() || c == '\b' || c == '\r' || c == '\t';
        // Other control characters, such as the 0x03 of Ctrl+C, go straight to the widget, so its
        // shortcuts keep working. Tab is a character only with ES_WANTRETURN; otherwise it stays
        // free to move the focus.
        if (!character || (c == '\t' && !(w->style & ES_WANTRETURN))) return false;
        std::string bytes = FromQt(key->text());
        g_defaultInput = false;
        // The message carries just the first byte of the text. If the default runs, the original
        // key event goes on to the widget, which inserts the whole text.
        Deliver(m_handle, WM_CHAR, static_cast<unsigned char>(bytes.empty() ? 0 : bytes[0]), 1);
        return !TakeDefaultInput();  // taken by the control's own handler
    }
    HWND m_handle;
};

}  // namespace

// Reading also clears the flag, so one delivery can be asked about once.
bool TakeDefaultInput() {
    bool ran = g_defaultInput;
    g_defaultInput = false;
    return ran;
}

void InstallControlInput(QWidget* peer, HWND control) {
    // The peer owns the filter, which is deleted with it.
    auto* filter = new ControlInput(peer, control);
    peer->installEventFilter(filter);
    // A scroll area gets its keys itself, but mouse and enter events arrive at its viewport, so
    // both are watched.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(peer)) area->viewport()->installEventFilter(filter);
    peer->setWhatsThis(QStringLiteral(" "));  // takes part in the "?" mode
}

QWidget* MakeUpDown(Window* w, QWidget* parent) {
    HWND h = w->handle;
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int delta : {1, -1}) {
        auto* b = new QToolButton(box);
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        // A click must not take the focus from the edit control being stepped.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setObjectName(delta > 0 ? "up" : "down");
        // Holds the handle, not w. With auto-repeat on, clicked comes again and again while the
        // button is held down.
        QObject::connect(b, &QToolButton::clicked, [h, delta] { StepUpDown(h, delta); });
        layout->addWidget(b);
    }
    return box;
}

QWidget* MakeTabControl(Window* w, QWidget* parent) {
    HWND h = w->handle;
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QTabBar(box);
    bar->setDrawBase(false);
    bar->setExpanding(false);
    // Every tab in view, as the platform's sheets show them.
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideNone);
    auto* frame = new QFrame(box);
    frame->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(bar);
    layout->addWidget(frame, 1);
    // The signal comes after the bar has already moved, while curSel still names the old tab.
    // Going from tab 0 to 2, the owner is asked while curSel is 0; consent makes it 2, refusal
    // moves the bar back to 0.
    QObject::connect(bar, &QTabBar::currentChanged, [h, bar](int index) {
        Window* cw = Find(h);
        if (!cw || index == cw->curSel || index < 0) return;
        // The owner may refuse to leave the current tab (a page that fails
        // validation stays shown).
        NMHDR note{h, static_cast<UINT_PTR>(cw->id), TCN_SELCHANGING};
        LRESULT refused =
            Deliver(cw->parent, WM_NOTIFY, static_cast<WPARAM>(cw->id), reinterpret_cast<LPARAM>(&note));
        // The owner's handler may have destroyed the control, so the earlier pointer is not used
        // again.
        cw = Find(h);
        if (!cw) return;
        if (refused) {
            // Without this, moving back would emit currentChanged from inside its own handler.
            QSignalBlocker block(bar);
            bar->setCurrentIndex(cw->curSel);
            return;
        }
        // Set before the second notice, so an owner that answers it with TCM_GETCURSEL gets the
        // new tab.
        cw->curSel = index;
        note.code = TCN_SELCHANGE;
        Deliver(cw->parent, WM_NOTIFY, static_cast<WPARAM>(cw->id), reinterpret_cast<LPARAM>(&note));
    });
    return box;
}

// The default processing of these messages. An empty result means the message is not handled here,
// which differs from a handled one that returns 0.
std::optional<LRESULT> ControlProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CHAR:
        case WM_SETCURSOR:
            g_defaultInput = true;
            return 0;
        case WM_LBUTTONDBLCLK:
            g_defaultInput = true;
            DoubleClickAt(w, QPoint(LOWORD(static_cast<std::uintptr_t>(lParam)),
                                    HIWORD(static_cast<std::uintptr_t>(lParam))));
            return 0;
        case WM_HELP:
            // A control leaves help to its dialog, a page to its sheet.
            if (w->parent && (w->className != "#32770" || (w->style & WS_CHILD)))
                return Deliver(w->parent, WM_HELP, wParam, lParam);
            // The way up ends at a dialog that is not a child, or at a window without a parent.
            return TRUE;
        case EM_SETSEL:
            // The casts through int keep -1 intact: a caller's 0xFFFFFFFF in a 64-bit wParam would
            // otherwise be a large positive position.
            Select(w, static_cast<long>(static_cast<int>(wParam)),
                   static_cast<long>(static_cast<int>(lParam)));
            return 0;
        case EM_LINEINDEX: {
            std::size_t index = LineIndex(w, static_cast<long>(static_cast<int>(wParam)));
            return index == static_cast<std::size_t>(-1) ? -1 : static_cast<LRESULT>(index);
        }
        case EM_SCROLLCARET:
            if (auto* t = qobject_cast<QPlainTextEdit*>(w->peer.data())) t->ensureCursorVisible();
            return TRUE;
        case LB_SETHORIZONTALEXTENT:
            w->hExtent = static_cast<int>(wParam);
            return 0;
        case LB_GETHORIZONTALEXTENT:
            return w->hExtent;
        case UDM_SETBUDDY: {
            HWND old = w->buddy;
            // The link runs both ways, since OnKey finds the up-down through the buddy. The old
            // buddy is released first, or its arrow keys would go on stepping the new one's value.
            if (Window* b = Find(old)) b->upDown = nullptr;
            w->buddy = reinterpret_cast<HWND>(wParam);
            if (Window* b = Find(w->buddy)) {
                b->upDown = w->handle;
                // It steps the value its buddy holds: a screen reader names both alike.
                QAccessibleInterface* named =
                    b->peer ? QAccessible::queryAccessibleInterface(b->peer) : nullptr;
                if (w->peer && named) w->peer->setAccessibleName(named->text(QAccessible::Name));
            }
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_SETRANGE32:
            w->rangeLow = static_cast<int>(wParam);
            w->rangeHigh = static_cast<int>(lParam);
            return 0;
        case TCM_INSERTITEMA: {
            const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
            // An index past the end appends: 99 with three tabs becomes 3, which is also the value
            // returned.
            auto index = std::min<std::size_t>(wParam, w->items.size());
            w->items.insert(w->items.begin() + static_cast<long>(index),
                            item && item->pszText ? item->pszText : "");
            // The first tab inserted becomes the current one.
            if (w->curSel < 0) w->curSel = 0;
            SyncTabBar(w);
            return static_cast<LRESULT>(index);
        }
        case TCM_GETCURSEL:
            return w->className == "SysTabControl32" ? std::optional<LRESULT>(w->curSel) : std::nullopt;
        case TCM_SETCURSEL: {
            if (w->className != "SysTabControl32") return std::nullopt;
            int old = w->curSel;
            // A wParam of -1 becomes a huge unsigned number and is turned away here too, with the
            // selection unchanged.
            if (static_cast<std::size_t>(wParam) >= w->items.size()) return -1;
            w->curSel = static_cast<int>(wParam);
            // The bar's signals are blocked in there, so a selection made by message sends the
            // owner no TCN_SELCHANGING or TCN_SELCHANGE.
            SyncTabBar(w);
            return old;
        }
        default:
            return std::nullopt;
    }
}

void SyncExStyle(Window* w) {
    QWidget* p = w->peer;
    if (!p || w->parent) return;
    // Read first, because setWindowFlag hides the widget; a window that was in view has to be
    // shown again.
    bool visible = p->isVisible();
    p->setWindowFlag(Qt::WindowContextHelpButtonHint, w->exStyle & WS_EX_CONTEXTHELP);
    if (visible) p->show();
}

}  // namespace win

using namespace win;

LONG GetWindowLongA(HWND hWnd, int index) {
    LONG value = 0;
    // The lambda writes to a local by reference, so Invoke must have run it before the return
    // below. An unknown handle gives 0.
    Invoke([&] {
        if (Window* w = Find(hWnd)) value = static_cast<LONG>(index == GWL_EXSTYLE ? w->exStyle : w->style);
    });
    return value;
}

LONG SetWindowLongA(HWND hWnd, int index, LONG value) {
    LONG old = 0;
    Invoke([&] {
        Window* w = Find(hWnd);
        // Indexes other than the two styles change nothing and return 0.
        if (!w || (index != GWL_STYLE && index != GWL_EXSTYLE)) return;
        DWORD& field = index == GWL_EXSTYLE ? w->exStyle : w->style;
        old = static_cast<LONG>(field);
        field = static_cast<DWORD>(value);
        // Only the extended style is carried over to the widget here. A new GWL_STYLE is just
        // stored, and code such as Multiline and StepUpDown reads it at its next use.
        if (index == GWL_EXSTYLE) SyncExStyle(w);
    });
    return old;
}
