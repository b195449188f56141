// Starting programs and the program's help.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QMessageBox>
#include <QWhatsThis>
#include <climits>
#include <string>
#include <vector>

#include "platform/protect/ProcessGuard.h"
#include "platform/win/Modal.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/SessionEnvironment.h"
#include "platform/win/Template.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"

namespace {

constexpr UINT kStarted = 33;  // WinExec's results: above 31 is success
constexpr UINT kFileNotFound = 2;
constexpr int kReportWaitMs = 5000;

// The program's full path, found before the child changes folder: a relative
// path is meant from our working folder, a bare name from PATH.
std::string Resolve(const char* path) {
    char found[PATH_MAX];
    DWORD n = SearchPathA(nullptr, path, nullptr, sizeof found, found, nullptr);
    if (n == 0 || n >= sizeof found) return {};
    if (found[0] == '/') return found;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return {};
    return std::string(cwd) + "/" + found;
}

// Kernels without close_range close one by one, up to the descriptor limit
// (read before the fork: sysconf is not safe after it).
long g_openMax = 1024;

void CloseRange(unsigned first, unsigned last) {
    if (first > last) return;
    if (close_range(first, last, 0) == 0) return;
    for (long fd = first; fd <= static_cast<long>(last) && fd < g_openMax; ++fd) close(static_cast<int>(fd));
}

// The child's set-up between fork and exec (async-signal-safe calls only):
// its own working folder, and no descriptor of ours but standard input,
// output and error (keep: the pipe that reports a failed exec, closed by
// the exec itself). Returns 0 or the errno that stops the start.
int PrepareChild(const char* folder, int keep) {
    protect::UnguardChild();  // the core limit and SIGXFSZ as they were before we changed them
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, nullptr);  // ignored for our own sockets, not for the programs we start
    if (folder && *folder && chdir(folder) != 0) return errno;
    const auto kept = static_cast<unsigned>(keep);
    if (kept > 3) CloseRange(3, kept - 1);
    CloseRange(kept < 3 ? 3 : kept + 1, ~0U);
    return 0;
}

[[noreturn]] void RunChild(const char* program, const char* folder, int report, char* const* envp) {
    int error = PrepareChild(folder, report);
    if (error == 0) {
        char* const argv[] = {const_cast<char*>(program), nullptr};
        execve(program, argv, envp);
        error = errno;
    }
    [[maybe_unused]] auto n = write(report, &error, sizeof error);
    _exit(127);
}

}  // namespace

UINT WinExecIn(LPCSTR path, UINT, LPCSTR folder) {
    if (!path || !*path) return kFileNotFound;
    // The whole value is the program: no shell, and no arguments parsed out
    // of it, so a path with blanks or quotes starts that very file.
    const std::string program = Resolve(path);
    if (program.empty()) return kFileNotFound;
    if (const long limit = sysconf(_SC_OPEN_MAX); limit > 0) g_openMax = limit;
    // The environment we were started with, made before the fork.
    std::vector<std::string> env = win::LaunchEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return kFileNotFound;
    // Started through a child that ends at once, so the program is nobody's
    // child here and leaves no zombie; in a session of its own.
    const pid_t middle = fork();
    if (middle == 0) {
        close(report[0]);
        setsid();
        const pid_t child = fork();
        if (child == 0) RunChild(program.c_str(), folder, report[1], envp.data());
        _exit(child < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    bool forked =
        middle > 0 && waitpid(middle, &status, 0) == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The exec closes the pipe; a failure writes its errno first. Bounded,
    // should a child of another thread's fork hold the pipe on.
    int error = 0;
    ssize_t got = 0;
    pollfd ready{report[0], POLLIN, 0};
    if (forked && poll(&ready, 1, kReportWaitMs) > 0) got = read(report[0], &error, sizeof error);
    close(report[0]);
    return forked && got == 0 ? kStarted : kFileNotFound;
}

UINT WinExec(LPCSTR path, UINT cmdShow) {
    return WinExecIn(path, cmdShow, nullptr);
}

BOOL CanEnterFolder(LPCSTR folder) {
    if (!folder || !*folder) return FALSE;
    struct stat st {};
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return FALSE;
    return access(folder, X_OK) == 0 ? TRUE : FALSE;
}

BOOL WinHelpA(HWND hWnd, LPCSTR, UINT command, UINT_PTR data) {
    const res::Catalog* catalog = res::GetCatalog();
    if (!catalog) return FALSE;
    std::string text;
    std::string caption = "QuorLine Help";
    if (command == HELP_CONTEXTPOPUP || command == HELP_CONTEXT) {
        for (const auto& topic : catalog->helpTopics)
            if (topic.contextId == static_cast<DWORD>(data)) text = topic.text;
        if (text.empty()) return FALSE;
    } else if (command == HELP_QUIT) {
        return TRUE;
    } else {
        text = catalog->helpIndex;
    }
    modal::Event e{modal::Kind::MessageBox};
    e.owner = win::LastActivePopup(hWnd);
    e.caption = caption;
    e.text = text;
    e.style = MB_OK | MB_ICONINFORMATION;
    if (command == HELP_CONTEXTPOPUP || command == HELP_CONTEXT) e.helpContext = static_cast<DWORD>(data);
    if (modal::Offer(e)) return TRUE;
    if (command == HELP_CONTEXTPOPUP) {
        QWhatsThis::showText(QCursor::pos(), win::ToQt(text));
        return TRUE;
    }
    QWidget* parent = nullptr;
    if (win::Window* w = win::Find(e.owner)) parent = w->peer;
    QMessageBox box(QMessageBox::Information, win::ToQt(caption), win::ToQt(text), QMessageBox::Ok, parent);
    win::RunDialog(box, e.owner);
    return TRUE;
}
