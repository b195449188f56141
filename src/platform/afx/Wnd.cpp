/*
 * Ties program objects to window handles and carries window messages to them. Two tables keyed by
 * handle do the work: one holds objects bound through Attach, the other the wrappers FromHandle
 * makes for windows that have no bound object. A message of an attached window enters at Route,
 * which looks the object up and calls WindowProc; that asks OnWndMsg, which hands commands to
 * OnCommand, and what nobody takes gets the default processing. WM_NCDESTROY ends the binding.
 * Much of the rest passes m_hWnd to the platform call of the same name.
 */
#include "platform/afx/Wnd.h"

#include <map>
#include <vector>

#include "platform/afx/DataExchange.h"
#include "platform/afx/WinApp.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"

namespace {
// Objects bound to windows; the layer's wrappers for the others.
std::map<HWND, CWnd*>& bound() {
    static std::map<HWND, CWnd*> m;
    return m;
}
std::map<HWND, std::unique_ptr<CWnd>>& wrappers() {
    static std::map<HWND, std::unique_ptr<CWnd>> m;
    return m;
}
}  // namespace

CWnd::CWnd() = default;

// An object that never got a window leaves at the null test, before it touches the tables, which
// have no lock.
CWnd::~CWnd() {
    // Only an object bound to its window takes the window with it; the
    // layer's wrappers merely point at theirs.
    if (!m_hWnd) return;
    auto it = bound().find(m_hWnd);
    // A wrapper has m_hWnd set but no entry of its own in bound(), so this test is what tells an
    // owner from a wrapper.
    if (it == bound().end() || it->second != this) return;
    // Unbound first: messages sent during the destruction then find no entry in Route and are not
    // delivered to an object already being destroyed.
    HWND h = Detach();
    if (win::OnWindowThread() && win::Find(h)) ::DestroyWindow(h);
}

// An unknown handle gives FALSE and changes nothing. For a handle that is already bound, this
// object replaces the earlier one in the table.
BOOL CWnd::Attach(HWND hWnd) {
    win::Window* w = win::Find(hWnd);
    if (!w) return FALSE;
    m_hWnd = hWnd;
    bound()[hWnd] = this;
    // The hook captures no object pointer; Route looks the object up for each message. That is why
    // Detach can leave the hook in place: with no entry, messages go to the default processing.
    w->proc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) { return CWnd::Route(h, msg, wp, lp); };
    return TRUE;
}

// Erases the table entry only if it is this object's own, so on a wrapper it merely clears m_hWnd.
// The window itself lives on, and its handle is returned, or null if there was none.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        auto it = bound().find(h);
        if (it != bound().end() && it->second == this) bound().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd || !win::Find(hWnd)) return nullptr;
    if (auto it = bound().find(hWnd); it != bound().end()) return it->second;
    // The lookup creates an empty slot that is filled on first use, so later calls return the same
    // pointer. The wrapper lasts until Route sees the window's WM_NCDESTROY; callers must not keep
    // it longer.
    auto& w = wrappers()[hWnd];
    if (!w) {
        w = std::make_unique<CWnd>();
        w->m_hWnd = hWnd;
    }
    return w.get();
}

LRESULT CWnd::Route(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr UINT WM_NCDESTROY = 0x0082;
    auto it = bound().find(hWnd);
    if (message == WM_NCDESTROY) {
        // Dropped even when an object is bound, as a wrapper may have been made before Attach.
        wrappers().erase(hWnd);
        if (it == bound().end()) return 0;
        CWnd* self = it->second;
        bound().erase(it);
        // Handle and child wrappers are cleared before PostNcDestroy, since an override may delete
        // the object there. Nothing may touch self after that call.
        self->m_hWnd = nullptr;
        self->m_children.clear();
        self->PostNcDestroy();
        return 0;
    }
    if (it == bound().end()) return win::DefaultProc(hWnd, message, wParam, lParam);
    CWnd* self = it->second;
    // A handler may send its own window another message, which enters Route again. Restoring the
    // outer message afterwards lets a later Default() in the outer handler still process the right
    // one.
    Current saved = self->m_current;
    self->m_current = {message, wParam, lParam};
    LRESULT r = self->WindowProc(message, wParam, lParam);
    // The handler may have destroyed the window and the object with it, so self is touched only if
    // the handle is still bound. A fresh lookup is needed because the iterator may be stale by
    // now.
    if (bound().count(hWnd)) self->m_current = saved;
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(message, wParam, lParam, &result)) return result;
    return win::DefaultProc(m_hWnd, message, wParam, lParam);
}

// TRUE means the message was taken and the default processing is skipped. A handled command
// reports 0; result may be null.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            if (result) *result = 0;
            return TRUE;
        }
    }
    return FALSE;
}

// Only the main window passes commands on. The low word is the command id and the high word the
// notification code: wParam 0x00010064 gives id 100, code 1.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    // Not handled here: the application object may take it.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        return app->OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
    return FALSE;
}

// Relies on the message Route stored in m_current, so it is meant to be called from within a
// handler.
LRESULT CWnd::Default() {
    return win::DefaultProc(m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
    return ::MessageBoxA(m_hWnd, text, caption ? caption : "QuorLine", type);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(const CString& text) {
    ::SetWindowTextA(m_hWnd, text.c_str());
}

CString CWnd::GetWindowText() const {
    int n = ::GetWindowTextLengthA(m_hWnd);
    // One character more than the length, for the terminating zero the platform writes; the resize
    // below cuts it off again. An empty title uses a one-byte buffer and returns an empty string.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    int got = ::GetWindowTextA(m_hWnd, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(got));
    return s;
}

BOOL CWnd::ShowWindow(int cmdShow) {
    return ::ShowWindow(m_hWnd, cmdShow);
}
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}

CWnd* CWnd::SetFocus() {
    ::SetFocus(m_hWnd);
    return nullptr;
}

// Does not clear m_hWnd itself; for a bound object Route does that on WM_NCDESTROY.
BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void* proc) {
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}
HMENU CWnd::GetMenu() const {
    return ::GetMenu(m_hWnd);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        ::SendMessageA(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const {
    return ::GetWindowPlacement(m_hWnd, p);
}
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) {
    return ::SetWindowPlacement(m_hWnd, p);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // The special values are handles cast to pointers with no object behind them, so m_hWnd may be
    // read only once they are ruled out. Null passes through as a null handle.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(insertAfter));
    // The special values (&wndTopMost and kin) are passed as handles.
    if (insertAfter && insertAfter != reinterpret_cast<const CWnd*>(HWND_TOPMOST) &&
        insertAfter != reinterpret_cast<const CWnd*>(HWND_NOTOPMOST))
        after = insertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

CWnd* CWnd::GetDlgItem(int id) const {
    HWND child = ::GetDlgItem(m_hWnd, id);
    if (!child) return nullptr;
    if (auto it = bound().find(child); it != bound().end()) return it->second;
    auto& w = m_children[id];
    // A control recreated under the same id has a new handle, so the cached wrapper is replaced
    // and pointers to the old one become invalid.
    if (!w || w->m_hWnd != child) {
        w = std::make_unique<CWnd>();
        w->m_hWnd = child;
    }
    return w.get();
}

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    DWORD old = GetExStyle();
    // Removal comes first, so a bit in both masks ends up set. With old 0x108, remove 0x100 and
    // add 0x1, the result is 0x9.
    DWORD now = (old & ~remove) | add;
    if (now == old) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(now));
    return TRUE;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    // DoDataExchange returns nothing, so a failed exchange is reported through m_failed.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_failed ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}
