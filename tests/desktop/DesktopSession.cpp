/*
 * Gives tests a private X desktop: Xvfb and openbox run as child processes, with trayer added on
 * request, and command-line tools drive and inspect it from outside. Input and queries go through
 * Run, which puts the session's display before a shell command and returns what it prints; Numbers
 * or a plain text search then turns that into ids, rectangles and states. Windows change in their
 * own time, so WaitUntil polls such queries until they hold or time runs out. A failed start does
 * not throw: it leaves m_ready false and the cause in m_reason. StartTray needs a session that has
 * started.
 */
#include "desktop/DesktopSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

// In a forked child: what a display server or window manager prints is not the test's.
void Silence(int fd) {
    int null = open("/dev/null", O_WRONLY);
    // If fd was closed, open may return that very number; the redirect is then already in place,
    // and closing it would undo it.
    if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
    }
}
using Clock = std::chrono::steady_clock;

// The name goes into the shell line unquoted, so pass plain program names only.
bool Installed(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Asks with SIGTERM, waits up to about a second (100 times 10 ms), then kills. The pid is set to
// -1 so that a second call does nothing; the check at the top also matters because kill treats 0
// and negative numbers as groups of processes.
void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means the child still runs. If the loop has already reaped it, waitpid returns -1 here
    // and no signal goes to a pid that may belong to another process by now.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// The numbers after "NAME(TYPE)... # " or "NAME(TYPE) = " in xprop's answer.
std::vector<long> Numbers(const std::string& text) {
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x1a00007" gives the one number 27262983, and "= 0,
    // 28, 1280, 772" gives four. An answer with neither sign, as for a property that is not set,
    // gives an empty list.
    std::vector<long> out;
    std::size_t eq = text.find_first_of("=#");
    if (eq == std::string::npos) return out;
    std::istringstream in(text.substr(eq + 1));
    std::string word;
    while (in >> word) {
        if (!word.empty() && word.back() == ',') word.pop_back();
        if (word == "#" || word.empty()) continue;
        char* end = nullptr;
        // Base 0 reads both the hexadecimal window ids and the decimal cardinals; a word that is
        // not a number to its end is dropped.
        long v = std::strtol(word.c_str(), &end, 0);
        if (end && *end == '\0') out.push_back(v);
    }
    return out;
}
}  // namespace

// Start may fail with one or both children already running, so they are stopped here, the window
// manager before the display it is connected to.
DesktopSession::DesktopSession(int width, int height) : m_width(width), m_height(height) {
    m_ready = Start();
    if (!m_ready) {
        Stop(m_wm);
        Stop(m_xvfb);
    }
}

// The display goes last, since the other two are its clients.
DesktopSession::~DesktopSession() {
    Stop(m_tray);
    Stop(m_wm);
    Stop(m_xvfb);
}

// Each failure sets m_reason and returns at once, leaving the children for the constructor to
// stop.
bool DesktopSession::Start() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
        if (!Installed(tool)) {
            m_reason = std::string("no desktop to test on: ") + tool +
                       " is not installed (scripts/setup.sh test installs it)";
            return false;
        }
    // Xvfb picks a free display number and writes it to the pipe.
    int fds[2];
    if (pipe(fds) != 0) {
        m_reason = "no desktop to test on: no pipe";
        return false;
    }
    const std::string screen = std::to_string(m_width) + "x" + std::to_string(m_height) + "x24";
    m_xvfb = fork();
    if (m_xvfb == 0) {
        close(fds[0]);
        Silence(STDERR_FILENO);
        // The pipe's write end stays open across exec, so its number can be handed to Xvfb as
        // text.
        std::string fd = std::to_string(fds[1]);
        // With -noreset the server does not reset itself when its last client leaves, which
        // matters here because the tools connect and leave one after another.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test.
        _exit(127);
    }
    // With the parent's copy of the write end closed, read reports end of file if Xvfb dies;
    // otherwise the loop would wait out its 15 seconds.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto until = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < until && (number.empty() || number.back() != '\n')) {
        // Short polls let the loop look at the deadline even when nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        number += c;
    }
    close(fds[0]);
    // The newline proves that the number is whole: a lone "1" could be the start of "12".
    if (number.empty() || number.back() != '\n') {
        m_reason = "no desktop to test on: Xvfb did not start a display";
        return false;
    }
    number.pop_back();
    m_display = ":" + number;

    const std::string dir = std::getenv("QL_TEST_DIR") ? std::getenv("QL_TEST_DIR") : "/tmp";
    // A home of its own keeps the user's openbox settings out of the test. It may be there from an
    // earlier session, so the result of mkdir is not looked at.
    const std::string home = dir + "/desktop-home";
    mkdir(home.c_str(), 0700);
    m_wm = fork();
    if (m_wm == 0) {
        Silence(STDOUT_FILENO);
        Silence(STDERR_FILENO);
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The window manager is up once it names its check window on the root.
    if (!WaitUntil(
            [this] { return Run("xprop -root _NET_SUPPORTING_WM_CHECK").find('#') != std::string::npos; },
            15)) {
        m_reason = "no desktop to test on: openbox did not take the display " + m_display;
        return false;
    }
    return true;
}

bool DesktopSession::StartTray() {
    if (!Installed("trayer")) {
        m_reason = "no tray to test with: trayer is not installed (scripts/setup.sh test installs it)";
        return false;
    }
    // Must be read before the fork: if trayer had already taken its strip, the wait below would
    // see no change.
    const Rect before = WorkArea();
    m_tray = fork();
    if (m_tray == 0) {
        Silence(STDOUT_FILENO);
        Silence(STDERR_FILENO);
        setenv("DISPLAY", m_display.c_str(), 1);
        // The partial strut is what reserves the edge and so shrinks the work area that the wait
        // below watches.
        execlp("trayer", "trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
               "28", "--SetDockType", "true", "--SetPartialStrut", "true", "--transparent", "false",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // Up once the window manager took its strip from the work area.
    if (!WaitUntil([&] { return WorkArea() != before; }, 10)) {
        m_reason = "no tray to test with: trayer did not take the top edge of " + m_display;
        return false;
    }
    return true;
}

// Icons are embedded in the panel, so they are looked for in its window tree and not among the
// top-level windows. The name must equal the first of the two quoted class strings on a line; the
// last match wins, and 0 means none came in time.
DesktopSession::Window DesktopSession::WaitTrayIcon(const std::string& windowClass, double seconds) const {
    Window icon = 0;
    WaitUntil(
        [&] {
            std::istringstream panels(Run("xdotool search --class '^trayer$'"));
            Window panel;
            while (panels >> panel) {
                std::istringstream tree(Run("xwininfo -tree -id " + std::to_string(panel)));
                std::string line;
                while (std::getline(tree, line))
                    if (line.find("(\"" + windowClass + "\" ") != std::string::npos &&
                        line.find("0x") != std::string::npos)
                        icon = std::strtoul(line.c_str() + line.find("0x"), nullptr, 16);
            }
            return icon != 0;
        },
        seconds);
    return icon;
}

DesktopSession::Rect DesktopSession::WorkArea() const {
    auto n = Numbers(Run("xprop -root _NET_WORKAREA"));
    // Without the property the whole screen counts as free. With several desktops only the first
    // one's four numbers are used.
    if (n.size() < 4) return {0, 0, m_width, m_height};
    return {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[3])};
}

ProgramRun::Environment DesktopSession::Environment() const {
    const std::string dir = std::getenv("QL_TEST_DIR") ? std::getenv("QL_TEST_DIR") : "/tmp";
    const std::string runtime = dir + "/desktop-run";
    // The XDG rules want this directory open to its user alone, hence 0700.
    mkdir(runtime.c_str(), 0700);
    return {{"DISPLAY", m_display},
            {"QT_QPA_PLATFORM", "xcb"},
            {"XDG_RUNTIME_DIR", runtime},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_SCALE_FACTOR", std::nullopt},
            {"QT_STYLE_OVERRIDE", std::nullopt}};
}

// Blocks until the command ends. Errors and the exit status are dropped, so a failed command looks
// like one that printed little or nothing. The display is set only for the first program of the
// line: one after a pipe or semicolon would not get it. Text from outside needs Quote.
std::string DesktopSession::Run(const std::string& command) const {
    std::string line = "DISPLAY=" + m_display + " " + command + " 2>/dev/null";
    FILE* f = popen(line.c_str(), "r");
    if (!f) return {};
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

// Left unquoted so that "Up Return" reaches xdotool as two keys.
void DesktopSession::Keys(const std::string& keys) const {
    Run("xdotool key --delay 30 " + keys);
}

void DesktopSession::Type(const std::string& text) const {
    Run("xdotool type --delay 20 " + Quote(text));
}

void DesktopSession::Click(int x, int y) const {
    Run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// The pattern is a regular expression, so an exact title needs ^ and $. No match gives an empty
// list.
std::vector<DesktopSession::Window> DesktopSession::Windows(const std::string& titlePattern) const {
    std::vector<Window> out;
    std::istringstream in(Run("xdotool search --onlyvisible --name " + Quote(titlePattern)));
    Window w;
    while (in >> w) out.push_back(w);
    return out;
}

// Takes the first id when several windows match, and gives 0 when none came in time.
DesktopSession::Window DesktopSession::WaitWindow(const std::string& titlePattern, double seconds) const {
    Window found = 0;
    WaitUntil(
        [&] {
            auto list = Windows(titlePattern);
            if (!list.empty()) found = list.front();
            return found != 0;
        },
        seconds);
    return found;
}

// The condition is tried before the clock is read, so it runs at least once even with 0 seconds. A
// slow condition can overrun the limit, since it is not interrupted.
bool DesktopSession::WaitUntil(const std::function<bool()>& condition, double seconds) {
    auto until = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    for (;;) {
        if (condition()) return true;
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string DesktopSession::Title(Window w) const {
    std::string t = Run("xdotool getwindowname " + std::to_string(w));
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

DesktopSession::Window DesktopSession::TransientFor(Window w) const {
    auto n = Numbers(Run("xprop -id " + std::to_string(w) + " WM_TRANSIENT_FOR"));
    return n.empty() ? 0 : static_cast<Window>(n.front());
}

// The states are atom names, not numbers, so the list is split here: "= A, B" gives A and B, and a
// window without the property gives an empty list.
std::vector<std::string> DesktopSession::State(Window w) const {
    std::string text = Run("xprop -id " + std::to_string(w) + " _NET_WM_STATE");
    std::vector<std::string> out;
    std::size_t eq = text.find('=');
    if (eq == std::string::npos) return out;
    std::istringstream in(text.substr(eq + 1));
    std::string atom;
    while (in >> atom) {
        if (!atom.empty() && atom.back() == ',') atom.pop_back();
        out.push_back(atom);
    }
    return out;
}

bool DesktopSession::HasState(Window w, const std::string& atom) const {
    for (const auto& a : State(w))
        if (a == atom) return true;
    return false;
}

// Viewable means that the window and all its ancestors are mapped. A window that no longer exists
// gives no text and so counts as not mapped.
bool DesktopSession::Mapped(Window w) const {
    return Run("xwininfo -id " + std::to_string(w)).find("IsViewable") != std::string::npos;
}

DesktopSession::Rect DesktopSession::Geometry(Window w) const {
    std::istringstream in(Run("xwininfo -id " + std::to_string(w)));
    Rect r;
    std::string line;
    // The number follows the line's last colon; atoi skips the blanks before it.
    auto value = [](const std::string& l) { return std::atoi(l.substr(l.rfind(':') + 1).c_str()); };
    while (std::getline(in, line)) {
        if (line.find("Absolute upper-left X:") != std::string::npos) r.x = value(line);
        if (line.find("Absolute upper-left Y:") != std::string::npos) r.y = value(line);
        if (line.find("  Width:") != std::string::npos) r.w = value(line);
        if (line.find("  Height:") != std::string::npos) r.h = value(line);
    }
    return r;
}

// Geometry covers the window without its decoration, and the extents are added around it: {101,
// 124, 400, 300} with extents 1, 1, 24, 5 gives {100, 100, 402, 329}. Without the four extents the
// plain rectangle is returned.
DesktopSession::Rect DesktopSession::Frame(Window w) const {
    Rect r = Geometry(w);
    auto e = Numbers(Run("xprop -id " + std::to_string(w) + " _NET_FRAME_EXTENTS"));
    if (e.size() != 4) return r;
    // left, right, top, bottom
    return {r.x - static_cast<int>(e[0]), r.y - static_cast<int>(e[2]), r.w + static_cast<int>(e[0] + e[1]),
            r.h + static_cast<int>(e[2] + e[3])};
}

DesktopSession::Window DesktopSession::Active() const {
    auto n = Numbers(Run("xprop -root _NET_ACTIVE_WINDOW"));
    return n.empty() ? 0 : static_cast<Window>(n.front());
}

// The window manager lists the windows from bottom to top, and Above relies on that order.
std::vector<DesktopSession::Window> DesktopSession::Stacking() const {
    std::vector<Window> out;
    for (long v : Numbers(Run("xprop -root _NET_CLIENT_LIST_STACKING")))
        out.push_back(static_cast<Window>(v));
    return out;
}

// False unless both windows are in the list. With {5, 9, 7} stacked, Above(7, 5) compares the
// places 2 and 0 and is true.
bool DesktopSession::Above(Window a, Window b) const {
    auto list = Stacking();
    int ia = -1, ib = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == a) ia = static_cast<int>(i);
        if (list[i] == b) ib = static_cast<int>(i);
    }
    return ia >= 0 && ib >= 0 && ia > ib;
}
