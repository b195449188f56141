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

namespace win {
namespace {
std::vector<ModalLoop*>& running() {
    static std::vector<ModalLoop*> loops;
    return loops;
}
bool g_quit = false;
int g_quitCode = 0;
}  // namespace

ModalLoop::ModalLoop() = default;

ModalLoop::~ModalLoop() {
    std::erase(running(), this);
}

int ModalLoop::Run(const std::function<void()>& onStart) {
    // After a quit every loop ends, also one that starts later (a box the
    // program opens on its way out): nothing may hold the process up then.
    if (g_quit) End(-1);
    if (m_ended) return m_result;
    QEventLoop loop;
    m_loop = &loop;
    running().push_back(this);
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

int RunDialog(QDialog& dialog) {
    ModalLoop loop;
    QMetaObject::Connection done =
        QObject::connect(&dialog, &QDialog::finished, [&loop](int r) { loop.End(r); });
    if (dialog.windowModality() == Qt::NonModal) dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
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
