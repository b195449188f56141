/*
 * Runs dialogs built from templates, modal or modeless. Both ways build the window, attach it to
 * the object and send WM_INITDIALOG, which leads to OnInitDialog and from there to
 * UpdateData(FALSE). DoModal then stays in a loop of its own until EndDialog finds that loop by
 * window handle and ends it, while Create returns once the window is set up. Clicks on OK and
 * Cancel arrive as WM_COMMAND and reach OnOK and OnCancel unless the base class handles them
 * first.
 */
#include "platform/afx/Dialog.h"

#include <map>

#include "platform/win/Modal.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Peer.h"
#include "platform/win/Window.h"

namespace {
// The loop of each dialog running modal, so EndDialog can end it.
std::map<HWND, win::ModalLoop*>& loops() {
    static std::map<HWND, win::ModalLoop*> m;
    return m;
}

HWND Build(CDialog* self, const res::DialogTemplate& t, CWnd* parent) {
    HWND h = win::BuildDialog(t, parent ? parent->m_hWnd : nullptr, nullptr);
    if (h) self->Attach(h);
    return h;
}
}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog() = default;

long CDialog::DoModal() {
    const res::DialogTemplate* t = res::FindDialog(m_templateId);
    if (!t) return -1;
    HWND h = Build(this, *t, m_parent);
    if (!h) return -1;
    win::ModalLoop loop;
    // Registered before WM_INITDIALOG goes out, so that OnInitDialog can already call EndDialog
    // and have it take effect.
    loops()[h] = &loop;
    // The handler may have destroyed the window, hence the comparison with h before it is touched
    // again.
    if (SendMessage(WM_INITDIALOG, 0, 0) && m_hWnd == h) SetFocus();
    // A dialog that ended itself during initialisation is not shown at all, and one already made
    // visible is not shown twice.
    if (m_hWnd == h && (t->style & WS_VISIBLE) && !loop.ended() && win::Find(h) && !win::Find(h)->visible)
        ShowWindow(SW_SHOW);
    int result = loop.Run([this, h, t] {
        modal::Event e{modal::Kind::Dialog};
        e.window = h;
        e.owner = m_parent ? m_parent->m_hWnd : nullptr;
        e.caption = t->caption;
        e.templateId = static_cast<int>(t->id);
        // An answer ends the dialog directly, without OnOK or OnCancel, so the controls are not
        // read back into the members.
        if (auto answer = modal::Offer(e)) EndDialog(*answer);
    });
    // The loop is a local of this call, so its pointer must leave the map before the function
    // returns.
    loops().erase(h);
    // EndDialog only hides the window; it is destroyed here, unless that has already happened.
    if (win::Find(h)) ::DestroyWindow(h);
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_templateId = templateId;
    const res::DialogTemplate* t = res::FindDialog(templateId);
    return t ? CreateIndirect(*t, parent) : FALSE;
}

BOOL CDialog::CreateIndirect(const res::DialogTemplate& t, CWnd* parent) {
    m_parent = parent;
    HWND h = Build(this, t, parent);
    if (!h) return FALSE;
    SendMessage(WM_INITDIALOG, 0, 0);
    if (m_hWnd == h && (t.style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return TRUE;
}

void CDialog::EndDialog(int result) {
    // A modal dialog's loop ends; a modeless dialog only hides: its window,
    // timers and whatever it waits for live on until it is destroyed.
    auto it = loops().find(m_hWnd);
    if (it != loops().end()) it->second->End(result);
    ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // When validation fails the dialog stays open, with the focus where the exchange left it.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_INITDIALOG:
            if (result) *result = OnInitDialog();
            return TRUE;
        case WM_CLOSE:
            // The close box is the cancel command.
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        default:
            break;
    }
    // The base goes first, so a command it handles for IDOK or IDCANCEL replaces the default
    // below.
    if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}
