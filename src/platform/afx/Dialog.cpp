#include "platform/afx/Dialog.h"

#include "platform/afx/ModalRun.h"
#include "platform/win/Peer.h"
#include "platform/win/Window.h"

namespace {
HWND Build(CDialog* self, const res::DialogTemplate& t, HWND owner) {
    HWND h = win::BuildDialog(t, owner, nullptr);
    if (h) self->Attach(h);
    return h;
}
}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog() = default;

long CDialog::DoModal() {
    const res::DialogTemplate* t = res::FindDialog(m_templateId);
    if (!t) return -1;
    HWND owner = afx::SafeOwner(m_parent);
    HWND h = Build(this, *t, owner);
    if (!h) return -1;
    modal::Event e{modal::Kind::Dialog};
    e.caption = t->caption;
    e.templateId = static_cast<int>(t->id);
    return afx::RunModal(*this, owner, e, t->style & WS_VISIBLE, [this, h] {
        if (SendMessage(WM_INITDIALOG, 0, 0) && m_hWnd == h) SetFocus();
    });
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_templateId = templateId;
    const res::DialogTemplate* t = res::FindDialog(templateId);
    return t ? CreateIndirect(*t, parent) : FALSE;
}

BOOL CDialog::CreateIndirect(const res::DialogTemplate& t, CWnd* parent) {
    m_parent = parent;
    HWND h = Build(this, t, parent ? parent->m_hWnd : nullptr);
    if (!h) return FALSE;
    SendMessage(WM_INITDIALOG, 0, 0);
    if (m_hWnd == h && (t.style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return TRUE;
}

void CDialog::EndDialog(int result) {
    // A modal dialog's loop ends; a modeless dialog only hides: its window,
    // timers and whatever it waits for live on until it is destroyed.
    afx::EndModal(m_hWnd, result);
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
