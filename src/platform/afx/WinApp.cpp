#include "platform/afx/WinApp.h"

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/afx/WinThread.h"
#include "platform/clock/Clock.h"
#include "platform/protect/ProcessGuard.h"
#include "platform/reg/RegApi.h"
#include "platform/win/Modal.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Template.h"
#include "platform/win/WindowThread.h"

namespace {
CWinApp* g_app = nullptr;
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the program the way "Exit" does: WM_QUIT.
void CatchTermination(QApplication& app) {
    // Close-on-exec: a program we start must neither end us nor swallow our signals.
    if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        win::QuitAllLoops(0);
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "QuorLine") {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

int CWinApp::ParseCommandLine(const std::vector<std::string>&, StartupOptions&) {
    return -1;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return m_exitCode;
}

BOOL CWinApp::OnCmdMsg(UINT id, WORD) {
    if (id == ID_HELP) {
        OnHelp();
        return TRUE;
    }
    return FALSE;
}

void CWinApp::OnHelp() {
    ::WinHelpA(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, nullptr, HELP_FINDER, 0);
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

int AfxMessageBox(const char* text, UINT type, UINT) {
    const char* caption = g_app ? g_app->m_pszAppName : "QuorLine";
    HWND owner = g_app && g_app->m_pMainWnd ? g_app->m_pMainWnd->m_hWnd : nullptr;
    return ::MessageBoxA(owner, text, caption, type);
}

BOOL AfxSocketInit() {
    // Sockets need no start-up here; a peer that closes must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    return TRUE;
}

void Enable3dControlsStatic() {}

int AfxWinMain(int argc, char** argv) {
    protect::GuardProcess();
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    std::vector<std::string> args(argv + 1, argv + argc);
    StartupOptions options;
    int early = app->ParseCommandLine(args, options);
    if (early >= 0) return early;
    if (!options.hive.empty()) reg::SetHivePath(options.hive);
    bool headless = options.headless || !HasDisplay();
    if (headless) {
        modal::SetHeadless(true);
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("QuorLine");
    win::SetWindowThread();
    CatchTermination(qapp);
    app->InitInstance();
    int code = app->ExitInstance();
    code = win::QuitRequested() && code == 0 ? win::QuitCode() : code;
    // Workers still talking to a slow server must not hold the exit up: their
    // calls to the windows fail from now on, and the process ends without
    // running the destructors their threads may still be using.
    win::StopWindowThread();
    if (afx::RunningThreads() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
