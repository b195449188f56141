#include "platform/win/ModalLoop.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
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

void QuitAllLoops(int exitCode) {
    g_quit = true;
    g_quitCode = exitCode;
    std::vector<ModalLoop*> loops = running();
    for (ModalLoop* l : loops) l->End(-1);
}

bool QuitRequested() {
    return g_quit;
}
int QuitCode() {
    return g_quitCode;
}

}  // namespace win
