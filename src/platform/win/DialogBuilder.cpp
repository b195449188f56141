// Builds a dialog's widgets from its template, at positions converted from
// dialog units with the dialog's font.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/win/DialogUnits.h"
#include "platform/win/DialogWidget.h"
#include "platform/win/Icons.h"
#include "platform/win/MenuBar.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Peer.h"
#include "platform/win/WinApi.h"

namespace win {

// Reports a control's event to its parent as WM_COMMAND: the id in the low word of wParam, the
// code in the high word, the control's handle in lParam. Id 5 with EN_CHANGE (0x0300) gives
// 0x03000005. A control that is gone or has no parent sends nothing.
void SendCommand(HWND control, WORD code) {
    Window* w = Find(control);
    if (!w || !w->parent) return;
    Deliver(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
            reinterpret_cast<LPARAM>(control));
}

namespace {

// Makes the widget for one of the button kinds. The click handlers keep the handle and not the
// Window pointer, so that each click looks the window up again and does nothing once it is gone.
QWidget* MakeButton(Window* w, QWidget* parent) {
    HWND h = w->handle;
    DWORD type = w->style & BS_TYPEMASK;
    QString text = ToQt(w->text);
    if (type == BS_GROUPBOX) {
        auto* g = new QGroupBox(text, parent);
        g->setAttribute(Qt::WA_TransparentForMouseEvents);  // a frame: the boxes inside take the clicks
        return g;
    }
    if (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON) {
        QAbstractButton* b = type == BS_AUTOCHECKBOX
                                 ? static_cast<QAbstractButton*>(new QCheckBox(text, parent))
                                 : static_cast<QAbstractButton*>(new QRadioButton(text, parent));
        // The toolkit would treat all radio buttons under one parent as a single group; here
        // WS_GROUP marks the groups, and the click handler clears the others itself.
        if (type == BS_AUTORADIOBUTTON) b->setAutoExclusive(false);
        QObject::connect(b, &QAbstractButton::clicked, [h, type](bool) {
            Window* cw = Find(h);
            if (!cw) return;
            if (type == BS_AUTOCHECKBOX) {
                // The new state is worked out from the window's own check value; the checked flag
                // that comes with the signal is ignored.
                cw->check = cw->check ? 0 : 1;
            } else {
                // A radio button checks itself and clears the others of its group.
                if (Window* p = Find(cw->parent)) {
                    auto& sibs = p->children;
                    auto it = std::find(sibs.begin(), sibs.end(), h);
                    // A group runs from a child with WS_GROUP up to the next such child. The first
                    // loop walks back to its start, or to the first child. With A (WS_GROUP), B,
                    // C, D (WS_GROUP) and a click on C, start moves to A; the second loop then
                    // clears A and B, passes over C and stops at D.
                    auto start = it;
                    while (start != sibs.begin()) {
                        Window* sw = Find(*start);
                        if (sw && (sw->style & WS_GROUP)) break;
                        --start;
                    }
                    for (auto i = start; i != sibs.end(); ++i) {
                        Window* sw = Find(*i);
                        if (!sw) continue;
                        if (i != start && (sw->style & WS_GROUP)) break;
                        if (sw->className == "Button" && (sw->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                            *i != h) {
                            sw->check = 0;
                            SyncCheck(sw);
                        }
                    }
                }
                // Set without a toggle, so a click on a radio button already chosen leaves it
                // chosen.
                cw->check = 1;
            }
            // The state is settled before the command goes out, so that the parent's handler reads
            // the new value.
            SyncCheck(cw);
            SendCommand(h, BN_CLICKED);
        });
        return b;
    }
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    // DialogKey sends the command of defaultId on Enter. If a template has several default
    // buttons, the last one made sets it.
    if (type == BS_DEFPUSHBUTTON) {
        b->setDefault(true);
        if (Window* d = Find(w->parent)) d->defaultId = w->id;
    }
    QObject::connect(b, &QPushButton::clicked, [h] { SendCommand(h, BN_CLICKED); });
    return b;
}

// Makes a many-line or one-line edit. Both copy the widget's text into the Window before they send
// EN_CHANGE, so a handler that reads the window's text finds what was typed.
QWidget* MakeEdit(Window* w, QWidget* parent, DialogWidget* dialog) {
    HWND h = w->handle;
    if (w->style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit(parent);
        e->setReadOnly(w->style & ES_READONLY);
        e->setLineWrapMode(w->style & (WS_HSCROLL | ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                                    : QPlainTextEdit::WidgetWidth);
        e->setVerticalScrollBarPolicy(w->style & WS_VSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!(w->style & WS_BORDER)) e->setFrameShape(QFrame::NoFrame);
        // The filter sees the keys before the edit does; without it Enter would put a line break
        // into the text.
        if (!(w->style & ES_WANTRETURN)) e->installEventFilter(dialog);
        QObject::connect(e, &QPlainTextEdit::textChanged, [h, e] {
            Window* cw = Find(h);
            if (!cw || e->signalsBlocked()) return;
            cw->text = FromQt(e->toPlainText(), true);
            cw->shownText = cw->text;
            SendCommand(h, EN_CHANGE);
        });
        return e;
    }
    auto* e = new QLineEdit(parent);
    e->setReadOnly(w->style & ES_READONLY);
    if (w->style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
    // The upper limit is the largest 32-bit signed int. As the range starts at 0, a minus sign
    // cannot be typed.
    if (w->style & ES_NUMBER) e->setValidator(new QIntValidator(0, 2147483647, e));
    if (!(w->style & WS_BORDER)) e->setFrame(false);
    // textEdited comes only from the user's typing, not from setText, so text set by the program
    // does not return as EN_CHANGE.
    QObject::connect(e, &QLineEdit::textEdited, [h](const QString& text) {
        Window* cw = Find(h);
        if (!cw) return;
        cw->text = FromQt(text);
        SendCommand(h, EN_CHANGE);
    });
    return e;
}

QWidget* MakeStatic(Window* w, QWidget* parent) {
    DWORD type = w->style & SS_TYPEMASK;
    if (type == SS_ETCHEDHORZ || type == SS_ETCHEDFRAME) {
        auto* f = new QFrame(parent);
        f->setFrameShape(type == SS_ETCHEDHORZ ? QFrame::HLine : QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        return f;
    }
    auto* l = new QLabel(parent);
    if (type == SS_ICON) {
        // For an icon the control's text is a decimal number that stands in for the handle: "101"
        // becomes the handle value 101, and text that is no number becomes 0.
        QIcon icon =
            IconFor(reinterpret_cast<HICON>(static_cast<std::uintptr_t>(std::atoi(w->text.c_str()))));
        l->setPixmap(icon.pixmap(32, 32));
    } else {
        l->setText(ToQt(w->text));
        // Without this the label guesses the format, and text that looks like HTML would be drawn
        // as rich text.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return l;
}

// Makes a list whose current row is mirrored in curSel, with -1 when there is no current row. The
// row is recorded even without LBS_NOTIFY; that style decides only whether the parent hears of it.
QWidget* MakeListBox(Window* w, QWidget* parent) {
    HWND h = w->handle;
    auto* l = new QListWidget(parent);
    if (w->style & LBS_MULTIPLESEL) l->setSelectionMode(QAbstractItemView::MultiSelection);
    bool notify = w->style & LBS_NOTIFY;
    QObject::connect(l, &QListWidget::currentRowChanged, [h, l, notify](int row) {
        Window* cw = Find(h);
        if (!cw || l->signalsBlocked()) return;
        cw->curSel = row;
        if (notify) SendCommand(h, LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, [h, notify](QListWidgetItem*) {
        if (notify) SendCommand(h, LBN_DBLCLK);
    });
    return l;
}

// Chooses the widget by the control's class name. A class not named here is made as a static,
// according to its style bits.
QWidget* MakeControl(Window* w, QWidget* parent, DialogWidget* dialog) {
    if (w->className == "Button") return MakeButton(w, parent);
    if (w->className == "Edit") return MakeEdit(w, parent, dialog);
    if (w->className == "ListBox") return MakeListBox(w, parent);
    if (w->className == "msctls_updown32") return MakeUpDown(w, parent);
    if (w->className == "SysTabControl32") return MakeTabControl(w, parent);
    return MakeStatic(w, parent);
}

// Finds the widget of the first child with this id; null when there is no such child or it has no
// widget.
QWidget* ControlPeer(Window* dlg, int id) {
    for (HWND c : dlg->children)
        if (Window* cw = Find(c); cw && cw->id == id) return cw->peer;
    return nullptr;
}

// A screen reader names a control by its caption: a label is made its
// buddy, so the name and the label's mnemonic come from the toolkit; other
// captions, and the toolkit's kinds that read no buddy (lists), get the name.
void NameControls(Window* dlg, const res::DialogTemplate& t, const std::vector<QWidget*>& made) {
    // made runs parallel to the template's controls, with null for one that could not be created,
    // so one index serves both.
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        const res::ControlTemplate& c = t.controls[i];
        // A nonzero captionOf is the id of the control this one captions, and the name then goes
        // to that control instead of its own.
        QWidget* target = c.captionOf ? ControlPeer(dlg, c.captionOf) : made[i];
        if (!target || !made[i]) continue;
        // A name given in the template wins over the caption, and such a label is not made a buddy
        // either.
        if (!c.name.empty()) {
            target->setAccessibleName(ToQt(c.name));
            continue;
        }
        if (!c.captionOf) continue;
        auto* label = qobject_cast<QLabel*>(made[i]);
        if (label) label->setBuddy(target);
        // Asked only after setBuddy, to see whether the toolkit now finds a name by itself. If
        // not, the caption is set without its mnemonic mark: "&Name: " becomes "Name:".
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(target);
        if (!label || !named || named->text(QAccessible::Name).isEmpty())
            target->setAccessibleName(ToQt(c.text).remove('&').trimmed());
    }
}

// Creates the template's controls in order, each as a Window with a widget in the dialog's client
// area. Naming waits until all are made, because a caption can come before the control it belongs
// to.
void BuildControls(Window* dlg, const res::DialogTemplate& t, DialogWidget* widget, const Units& units) {
    std::vector<QWidget*> made;
    for (const auto& c : t.controls) {
        // The place is taken first and filled at the end of the round, so a control that is
        // skipped still keeps the later indices right.
        made.push_back(nullptr);
        Window* cw = CreateWindowObject(c.className, dlg->handle, c.id, c.style);
        if (!cw) continue;
        // Set before MakeControl, which reads the text for captions and icon numbers.
        cw->text = c.text;
        cw->visible = c.style & WS_VISIBLE;
        cw->enabled = !(c.style & WS_DISABLED);
        QWidget* peer = MakeControl(cw, widget->client(), widget);
        peer->setGeometry(units.Rect(c.x, c.y, c.w, c.h));
        // Four horizontal units are one average character: with an average of 7 pixels a unit is
        // 1.75, and the width passed is 7.
        FitText(peer, units.Rect(0, 0, 4, 0).width());
        peer->setVisible(cw->visible);
        peer->setEnabled(cw->enabled);
        InstallControlInput(peer, cw->handle);
        cw->peer = peer;
        made.back() = peer;
    }
    NameControls(dlg, t, made);
}

}  // namespace

// Builds a top-level dialog and returns its handle, or null if the window object cannot be made.
// The parent becomes only its owner, through RootOwner. The widget is not shown here.
HWND BuildDialog(const res::DialogTemplate& t, HWND parent, WindowProc proc) {
    Window* dlg = CreateWindowObject("#32770", nullptr, 0, t.style);
    if (!dlg) return nullptr;
    HWND handle = dlg->handle;
    dlg->text = t.caption;
    dlg->exStyle = t.exStyle;
    dlg->proc = std::move(proc);
    dlg->owner = RootOwner(parent);

    auto* widget = new DialogWidget(handle);
    QFont font = DialogFont(t);
    widget->setFont(font);
    Units units(font);
    widget->setWindowTitle(ToQt(t.caption));
    // A modal frame is a dialog to the window manager: moved and closed, never
    // minimised or maximised.
    Qt::WindowFlags flags =
        (t.style & DS_MODALFRAME ? Qt::Dialog : Qt::Window) | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // The minimise button needs WS_SYSMENU as well as its own style bit.
    if (t.style & WS_MINIMIZEBOX && t.style & WS_SYSMENU && !(t.style & DS_MODALFRAME))
        flags |= Qt::WindowMinimizeButtonHint;
    // A frame that can be sized is what brings the maximise button; no maximise style is looked
    // at.
    if (t.style & WS_THICKFRAME && !(t.style & DS_MODALFRAME)) flags |= Qt::WindowMaximizeButtonHint;
    if ((t.style & DS_CONTEXTHELP) || (t.exStyle & WS_EX_CONTEXTHELP))
        flags |= Qt::WindowContextHelpButtonHint;
    widget->setWindowFlags(flags);
    dlg->peer = widget;
    dlg->client = widget->client();

    if (t.menu) {
        HMENU menu = LoadMenuA(nullptr, t.menu);
        if (menu) {
            dlg->menu = menu;
            static_cast<QVBoxLayout*>(widget->layout())->setMenuBar(BuildMenuBar(menu, handle, widget));
        }
    }

    QRect client = units.Rect(0, 0, t.w, t.h);
    widget->client()->setMinimumSize(1, 1);
    BuildControls(dlg, t, widget, units);
    // The menu bar takes its height from the widget, so it is added to keep the client at the
    // template's size: a client of 300 by 200 under a menu 24 high needs a widget of 300 by 224.
    int menuHeight = widget->layout()->menuBar() ? widget->layout()->menuBar()->sizeHint().height() : 0;
    widget->resize(client.width(), client.height() + menuHeight);
    // Fixes the size just set, so it has to follow the resize.
    if (!(t.style & WS_THICKFRAME)) widget->setFixedSize(widget->size());
    return handle;
}

// Gives the client size in pixels that BuildDialog would use, without making a window; a menu
// bar's height is not in it.
QSize TemplateSize(const res::DialogTemplate& t) {
    return Units(DialogFont(t)).Rect(0, 0, t.w, t.h).size();
}

// Builds a dialog that lies inside another window's client area, with x and y in pixels there. The
// parent must already have a client, or the result is null. Unlike BuildDialog it takes no window
// procedure and ignores the template's menu.
HWND BuildChildDialog(const res::DialogTemplate& t, HWND parent, int x, int y) {
    Window* owner = Find(parent);
    if (!owner || !owner->client) return nullptr;
    // WS_CHILD is added whatever the template says; DialogKey looks for it to pass Enter and Esc
    // up to the parent.
    Window* dlg = CreateWindowObject("#32770", parent, 0, t.style | WS_CHILD);
    if (!dlg) return nullptr;
    dlg->text = t.caption;
    auto* widget = new DialogWidget(dlg->handle);
    widget->setParent(owner->client);
    widget->setFont(DialogFont(t));
    Units units(widget->font());
    dlg->peer = widget;
    dlg->client = widget->client();
    BuildControls(dlg, t, widget, units);
    widget->setGeometry(QRect(QPoint(x, y), units.Rect(0, 0, t.w, t.h).size()));
    // Starts hidden, whatever the template's style; the caller shows it.
    widget->setVisible(false);
    return dlg->handle;
}

}  // namespace win
