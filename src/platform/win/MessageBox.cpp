// Message boxes: through the modal seam first, else a Qt box with the
// platform's icons and buttons. A box raised on another thread is shown on
// the window thread while that thread waits for the answer.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>

#include "platform/win/Modal.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"

namespace {

struct ButtonSpec {
    int id;
    QMessageBox::StandardButton button;
};

// The order matters: the default button is chosen by its index in this list.
std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, QMessageBox::Abort},
                    {IDRETRY, QMessageBox::Retry},
                    {IDIGNORE, QMessageBox::Ignore}};
        case MB_YESNOCANCEL:
            return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
        case MB_YESNO:
            return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
        default:
            return {{IDOK, QMessageBox::Ok}};
    }
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int ShowBox(HWND wanted, const std::string& text, const std::string& caption, UINT type) {
    // The box goes to the window the user sees on top of the one named: a
    // box for the main window while the settings sheet runs is the sheet's,
    // so the sheet, not the main window, comes back after it.
    HWND owner = win::LastActivePopup(wanted);
    modal::Event e{modal::Kind::MessageBox};
    e.owner = owner;
    e.text = text;
    e.caption = caption;
    e.style = type;
    if (auto answer = modal::Offer(e)) return *answer;
    QWidget* parent = nullptr;
    if (win::Window* w = win::Find(owner)) parent = w->peer;
    QMessageBox box(IconOf(type), win::ToQt(caption), win::ToQt(text), QMessageBox::NoButton, parent);
    auto buttons = ButtonsOf(type);
    for (const auto& b : buttons) box.addButton(b.button);
    std::size_t def = (type & MB_DEFMASK) >> 8;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].button);
    win::RunDialog(box, owner);
    QMessageBox::StandardButton result = box.standardButton(box.clickedButton());
    for (const auto& b : buttons)
        if (b.button == result) return b.id;
    // Closed without a button (or ended by a quit): the cancel button's
    // answer, else the only one.
    for (const auto& b : buttons)
        if (b.id == IDCANCEL) return IDCANCEL;
    return buttons.size() == 1 ? buttons.front().id : IDCANCEL;
}

}  // namespace

// A null text becomes empty and a null caption becomes "Error".
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string t = text ? text : "";
    std::string c = caption ? caption : "Error";
    int answer = 0;
    // The lambda refers to this call's locals, so Invoke must not return before it has run.
    win::Invoke([&] { answer = ShowBox(owner, t, c, type); });
    return answer;
}

BOOL MessageBeep(UINT) {
    QApplication::beep();
    return TRUE;
}

namespace {
// Atomic, so beeps from several threads are all counted.
std::atomic<int> g_beeps{0};
}  // namespace

int win::BeepCount() {
    return g_beeps;
}

// Counts the beep even when headless, where no sound is made. MessageBeep is not counted.
BOOL Beep(DWORD, DWORD) {
    ++g_beeps;
    if (!modal::IsHeadless()) QApplication::beep();
    return TRUE;
}
