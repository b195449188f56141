#include "platform/win/ModalLoop.h"

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win/OwnerBlock.h"
#include "platform/win/Window.h"
#include "platform/win/WindowManagerState.h"

namespace win {
namespace {
std::vector<ModalLoop*>& running() {
    static std::vector<ModalLoop*> loops;
    return loops;
}
// The loops made for a window, innermost last: known from their making, so
// that ending the dialog before its loop runs (in WM_INITDIALOG) ends it.
std::vector<ModalLoop*>& windowed() {
    static std::vector<ModalLoop*> loops;
    return loops;
}
bool g_quit = false;
int g_quitCode = 0;
}  // namespace

ModalLoop::ModalLoop() = default;

ModalLoop::ModalLoop(HWND window, HWND owner) : m_window(window), m_owner(RootOwner(owner)) {
    if (m_window) windowed().push_back(this);
}

ModalLoop* ModalLoop::Of(HWND window) {
    if (!window) return nullptr;
    for (ModalLoop* l : windowed())
        if (l->m_window == window) return l;
    return nullptr;
}

namespace {
QWidget* PeerOf(HWND h) {
    Window* w = Find(h);
    return w ? w->peer.data() : nullptr;
}
}  // namespace

HWND RootOwner(HWND window) {
    Window* w = Find(window);
    while (w && w->parent) w = Find(w->parent);
    return w ? w->handle : nullptr;
}

HWND LastActivePopup(HWND window) {
    HWND top = RootOwner(window);
    if (!top) return nullptr;
    auto ownedBy = [top](HWND h) {
        for (Window* w = Find(h); w; w = Find(w->owner))
            if (w->handle == top) return true;
        return false;
    };
    const std::vector<ModalLoop*>& loops = windowed();
    for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
        HWND h = (*it)->window();
        if (h && Find(h) && ownedBy(h)) return h;
    }
    return top;
}

ModalLoop::~ModalLoop() {
    std::erase(running(), this);
    std::erase(windowed(), this);
}

int ModalLoop::Run(const std::function<void()>& onStart) {
    // After a quit every loop ends, also one that starts later (a box the
    // program opens on its way out): nothing may hold the process up then.
    if (g_quit) End(-1);
    if (m_ended) return m_result;
    QEventLoop loop;
    m_loop = &loop;
    running().push_back(this);
    OwnerBlock block(PeerOf(m_owner), PeerOf(m_window));
    if (onStart) QTimer::singleShot(0, &loop, [onStart] { onStart(); });
    if (!m_ended) loop.exec();
    std::erase(running(), this);
    m_loop = nullptr;
    return m_result;
}

void ModalLoop::End(int result) {
    if (m_ended) return;
    m_ended = true;
    m_result = result;
    if (m_loop) static_cast<QEventLoop*>(m_loop)->exit(0);
}

int RunDialog(QDialog& dialog, HWND owner) {
    ModalLoop loop;
    QMetaObject::Connection done =
        QObject::connect(&dialog, &QDialog::finished, [&loop](int r) { loop.End(r); });
    // Not the toolkit's modality: that would block every window of the
    // program, the new-mail notice among them, where only the owner is.
    dialog.setWindowModality(Qt::NonModal);
    QWidget* ownerPeer = PeerOf(RootOwner(owner));
    OwnerBlock block(ownerPeer, &dialog);
    dialog.show();
    if (ownerPeer) MarkModal(&dialog);
    // The start-up benchmark and the process tests wait for this line.
    if (std::getenv("QUORLINE_TRACE_SHOWN"))
        std::fprintf(stderr, "shown %s\n", dialog.windowTitle().toUtf8().constData());
    int result = loop.Run();
    QObject::disconnect(done);
    if (dialog.isVisible()) dialog.hide();
    return result;
}

QAction* RunMenu(QMenu& menu, const QPoint& at) {
    ModalLoop loop;
    QAction* chosen = nullptr;
    // The choice is reported after the menu hides, in the same turn of the
    // loop, so it is still seen before the loop returns.
    auto triggered = QObject::connect(&menu, &QMenu::triggered, [&chosen](QAction* a) { chosen = a; });
    auto hidden = QObject::connect(&menu, &QMenu::aboutToHide, [&loop] { loop.End(0); });
    menu.popup(at);
    loop.Run();
    QObject::disconnect(triggered);
    QObject::disconnect(hidden);
    if (menu.isVisible()) menu.hide();
    return chosen;
}

void QuitAllLoops(int exitCode) {
    g_quit = true;
    g_quitCode = exitCode;
    std::vector<ModalLoop*> loops = running();
    for (ModalLoop* l : loops) l->End(-1);
}

void ClearQuit() {
    g_quit = false;
    g_quitCode = 0;
}

bool QuitRequested() {
    return g_quit;
}
int QuitCode() {
    return g_quitCode;
}

}  // namespace win
