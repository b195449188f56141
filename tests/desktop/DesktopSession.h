// A desktop of the test's own: a virtual X display (Xvfb) with a real window
// manager (openbox) on a free display number. The program runs on it with the
// xcb platform; the test drives it with X input (xdotool, through XTEST) and
// reads what the window manager sees (xprop, xwininfo). Where no display or
// window manager can start, the session says why and the test skips.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

// Skips the test, with the reason printed, when the session could not start.
#define SKIP_WITHOUT_DESKTOP(session) \
    if (!(session).ready()) GTEST_SKIP() << (session).reason()

class DesktopSession {
  public:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
        int right() const { return x + w; }
        int bottom() const { return y + h; }
        bool operator==(const Rect&) const = default;
    };
    using Window = unsigned long;

    // Width and height of the one screen.
    explicit DesktopSession(int width = 1280, int height = 800);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool ready() const { return m_ready; }
    // Puts a tray (an XEmbed system tray, trayer) on the top edge; it keeps
    // its strip out of the work area. False, with the reason, when it did
    // not come.
    bool StartTray();
    bool hasTray() const { return m_tray > 0; }
    // The icon a program embedded in the tray, found by its class; 0 after
    // the limit.
    Window WaitTrayIcon(const std::string& windowClass, double seconds = 10) const;
    // The work area (_NET_WORKAREA) of the desktop.
    Rect WorkArea() const;
    const std::string& reason() const { return m_reason; }
    const std::string& display() const { return m_display; }

    // The environment that puts the program on this display.
    ProgramRun::Environment Environment() const;

    // Runs a command line (an X tool) on this display; its standard output.
    std::string Run(const std::string& command) const;
    // X input through XTEST: keys (xdotool key names) to the focused window,
    // typed text, a click of the first button at a point of the screen.
    void Keys(const std::string& keys) const;
    void Type(const std::string& text) const;
    void Click(int x, int y) const;

    // The mapped windows whose title matches the pattern (a regular
    // expression), oldest first.
    std::vector<Window> Windows(const std::string& titlePattern) const;
    // Waits for the first such window; 0 after the limit.
    Window WaitWindow(const std::string& titlePattern, double seconds = 20) const;
    // Waits until the condition holds; false after the limit.
    static bool WaitUntil(const std::function<bool()>& condition, double seconds = 10);

    std::string Title(Window w) const;
    // WM_TRANSIENT_FOR, or 0.
    Window TransientFor(Window w) const;
    // The atoms of _NET_WM_STATE, such as "_NET_WM_STATE_ABOVE".
    std::vector<std::string> State(Window w) const;
    bool HasState(Window w, const std::string& atom) const;
    // Whether the window is mapped (IsViewable).
    bool Mapped(Window w) const;
    // The client area on the screen, and the frame the window manager put
    // around it (_NET_FRAME_EXTENTS).
    Rect Geometry(Window w) const;
    Rect Frame(Window w) const;
    // The window manager's active window (_NET_ACTIVE_WINDOW), or 0.
    Window Active() const;
    // The windows in stacking order, bottom first (_NET_CLIENT_LIST_STACKING).
    std::vector<Window> Stacking() const;
    // Whether a is stacked above b.
    bool Above(Window a, Window b) const;

    int width() const { return m_width; }
    int height() const { return m_height; }

  private:
    bool Start();
    pid_t m_xvfb = -1, m_wm = -1, m_tray = -1;
    bool m_ready = false;
    std::string m_reason, m_display;
    int m_width, m_height;
};
