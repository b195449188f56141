#include "platform/afx/ModalRun.h"

#include "platform/afx/WinApp.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Window.h"

namespace afx {

HWND SafeOwner(CWnd* parent) {
    CWnd* wanted = parent ? parent : AfxGetMainWnd();
    return wanted ? win::LastActivePopup(wanted->m_hWnd) : nullptr;
}

long RunModal(CWnd& self, HWND owner, modal::Event event, bool show, const std::function<void()>& init) {
    const HWND h = self.m_hWnd;
    win::ModalLoop loop(h, owner);
    init();
    if (show && self.m_hWnd == h && !loop.ended())
        if (win::Window* w = win::Find(h); w && !w->visible) ::ShowWindow(h, SW_SHOW);
    event.window = h;
    event.owner = owner;
    int result = loop.Run([event] {
        if (auto answer = modal::Offer(event)) EndModal(event.window, *answer);
    });
    if (win::Find(h)) ::DestroyWindow(h);
    return result;
}

void EndModal(HWND window, int result) {
    if (win::ModalLoop* loop = win::ModalLoop::Of(window)) loop->End(result);
    ::ShowWindow(window, SW_HIDE);
}

}  // namespace afx
