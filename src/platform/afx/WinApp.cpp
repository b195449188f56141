#include "platform/afx/WinApp.h"

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/afx/Instance.h"
#include "platform/afx/ToolkitOptions.h"
#include "platform/afx/WinThread.h"
#include "platform/clock/Clock.h"
#include "platform/protect/ProcessGuard.h"
#include "platform/reg/RegApi.h"
#include "platform/win/DeferredIconStyle.h"
#include "platform/win/Modal.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/SessionEnvironment.h"
#include "platform/win/Template.h"
#include "platform/win/WinApi.h"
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

// Set while the toolkit starts: a display it cannot open is the user's to
// hear about in our words, not an abort.
const char* g_startingDisplay = nullptr;
bool g_quietToolkit = false;
QtMessageHandler g_toolkitHandler = nullptr;

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && g_startingDisplay) {
        std::fprintf(stderr, "quorline: cannot open the display %s; --headless runs without one\n",
                     g_startingDisplay);
        std::fflush(stderr);
        // Quick: the toolkit is half made; what the program registered for
        // a quick exit (a throwaway folder) still goes.
        std::quick_exit(1);
    }
    // Headless, standard error carries the program's boxes and messages only.
    if (g_quietToolkit && type != QtCriticalMsg && type != QtFatalMsg) return;
    if (type != QtFatalMsg && win::IsToolkitNoise(text.toStdString())) return;
    if (g_toolkitHandler) g_toolkitHandler(type, context, text);
}

// The window system the toolkit is told to use: -platform, else the
// environment's choice.
std::string PlatformName(const std::vector<std::string>& toolkit) {
    std::string platform = afx::ToolkitOptionValue(toolkit, "-platform");
    if (platform.empty())
        if (const char* p = std::getenv("QT_QPA_PLATFORM")) platform = p;
    return platform;
}

std::string DisplayName(const std::vector<std::string>& toolkit) {
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    const std::string platform = PlatformName(toolkit);
    bool wayland = !platform.empty() ? platform.rfind("wayland", 0) == 0 : (w && *w);
    if (wayland && w && *w) return std::string("'") + w + "' (WAYLAND_DISPLAY)";
    if (std::string d = afx::ToolkitOptionValue(toolkit, "-display"); !d.empty() && !wayland)
        return "'" + d + "' (-display)";
    if (x && *x) return std::string("'") + x + "' (DISPLAY)";
    return "(none set)";
}

// Another start on the same settings brings the window forward, from the
// tray too.
void BringForward() {
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd) return;
    ::ShowWindow(main->m_hWnd, SW_SHOW);
    ::ShowWindow(main->m_hWnd, SW_RESTORE);
    ::SetForegroundWindow(main->m_hWnd);
    if (std::getenv("QUORLINE_TRACE_SHOWN")) std::fprintf(stderr, "brought forward\n");
}

// -1 when this process runs on the hive, else the exit status: 0 once the
// running instance has shown its window, kExitAlreadyRunning when it is
// there but cannot (it is headless, or its window does not answer).
int ClaimHive(afx::Instance& instance, bool headless) {
    const std::string hive = reg::HivePath();  // as the user knows it
    // Before any file is made beside it (a link to /dev/zero must not make /dev/zero.instance).
    if (const std::string why = reg::HiveRefusal(); !why.empty()) {
        std::fprintf(stderr, "quorline: the settings %s cannot be used: %s\n", hive.c_str(), why.c_str());
        return 1;
    }
    // A link or a "../" path to a hive that runs is that hive.
    switch (instance.Take(reg::ResolvedHivePath())) {
        case afx::Instance::Claim::First:
            return -1;
        case afx::Instance::Claim::Unknown:
            std::fprintf(stderr,
                         "quorline: cannot tell whether QuorLine already runs on these settings (%s)\n",
                         instance.error().c_str());
            return -1;
        case afx::Instance::Claim::Running:
            break;
    }
    if (!headless && instance.AskToShow()) return 0;
    std::fprintf(stderr, "quorline: QuorLine is already running on the settings %s (process %ld)\n",
                 hive.c_str(), instance.runningPid());
    return kExitAlreadyRunning;
}

// A window system named on the command line counts as one to show the
// window on, as a display in the environment does.
bool HasDisplay(const std::vector<std::string>& toolkit) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w) || !afx::ToolkitOptionValue(toolkit, "-display").empty() ||
           !afx::ToolkitOptionValue(toolkit, "-platform").empty();
}

// The toolkit's arguments: the program's name and the toolkit options given.
// Headless, the toolkit runs offscreen through its own option, which comes
// last and so wins; the environment stays as it was, for the programs the
// launch list starts.
std::vector<std::string> ToolkitArguments(const char* program, const StartupOptions& options, bool headless) {
    std::vector<std::string> args{program ? program : "quorline"};
    args.insert(args.end(), options.toolkit.begin(), options.toolkit.end());
    if (headless) args.insert(args.end(), {"-platform", "offscreen"});
    return args;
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

void CWinApp::WinHelp(DWORD data, UINT command) {
    ::WinHelpA(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, nullptr, command, data);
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
    bool headless = options.headless || !HasDisplay(options.toolkit);
    afx::Instance instance;
    if (int code = ClaimHive(instance, headless); code >= 0) return code;
    if (headless) modal::SetHeadless(true);
    std::string display = DisplayName(options.toolkit);
    g_startingDisplay = headless ? nullptr : display.c_str();
    g_quietToolkit = headless;
    g_toolkitHandler = qInstallMessageHandler(OnToolkitMessage);
    std::vector<std::string> toolkitArgs = ToolkitArguments(argc > 0 ? argv[0] : nullptr, options, headless);
    std::vector<char*> toolkitArgv;
    for (auto& a : toolkitArgs) toolkitArgv.push_back(a.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArgs.size());
    win::GuardSessionBus();  // the toolkit asks for the bus as it starts
    QApplication qapp(toolkitArgc, toolkitArgv.data());
    g_startingDisplay = nullptr;
    QApplication::setQuitOnLastWindowClosed(false);
    win::DeferredIconStyle::Install();
    QApplication::setApplicationName("QuorLine");
    QGuiApplication::setDesktopFileName(QStringLiteral(QL_APP_ID));
    win::SetWindowThread();
    CatchTermination(qapp);
    if (!headless) instance.Listen(BringForward);
    app->InitInstance();
    int code = app->ExitInstance();
    code = win::QuitRequested() && code == 0 ? win::QuitCode() : code;
    // Workers still talking to a slow server must not hold the exit up: their
    // calls to the windows fail from now on, and the process ends without
    // running the destructors their threads may still be using.
    win::StopWindowThread();
    if (afx::RunningThreads() > 0) {
        std::fflush(nullptr);
        std::quick_exit(code);
    }
    return code;
}
