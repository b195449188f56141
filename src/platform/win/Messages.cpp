// Messages and the window calls built on them. Everything runs on the window
// thread: calls from other threads are carried over and, for sends, waited for.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/Modal.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Peer.h"
#include "platform/win/WinApi.h"
#include "platform/win/WindowThread.h"

namespace win {

namespace {
// Set by SetForegroundWindow and cleared when that window is destroyed. GetForegroundWindow still
// looks the handle up before returning it. Read and written on the window thread, so it has no
// lock.
HWND g_foreground = nullptr;

// A normal rectangle (the frame, in the screen's pixels) that is not wholly
// on a screen (a monitor taken away, a smaller resolution, a start at
// another scale) is moved onto the work area of the screen it is most on, or
// else the nearest, its size kept: wholly when it fits there, else so that
// its title bar is on it.
RECT OnSomeScreen(const RECT& r) {
    // Screen areas from Qt are in its own scaled coordinates, so the frame is converted for the
    // comparison and converted back at the end.
    const QRect wanted = FromDevice(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    // An empty rectangle has no position worth correcting and goes back as it came.
    if (wanted.width() <= 0 || wanted.height() <= 0) return r;
    QScreen* best = nullptr;
    long bestArea = -1, bestDistance = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        // Wholly inside one screen means nothing to do. A window lying across two screens is
        // inside neither, so it is moved onto the one holding the larger part of it.
        if (area.contains(wanted)) return r;
        const QRect common = area.intersected(wanted);
        const long shared = common.isEmpty() ? 0 : static_cast<long>(common.width()) * common.height();
        const QPoint d = area.center() - wanted.center();
        const long distance = static_cast<long>(d.x()) * d.x() + static_cast<long>(d.y()) * d.y();
        // A larger shared area wins and the distance between centres breaks a tie. A window off
        // all screens shares 0 with each, so the nearest screen is taken. Squared distances order
        // the same as real ones and need no root.
        if (!best || shared > bestArea || (shared == bestArea && distance < bestDistance)) {
            best = screen;
            bestArea = shared;
            bestDistance = distance;
        }
    }
    if (!best) return r;
    const QRect area = best->availableGeometry();
    constexpr int kTitleBar = 32;  // what must stay on the screen to drag it
    // With low 0 and high 1920, a size of 400 at 1800 fits and is pulled back to 1520. With high
    // 1080, a size of 1200 at 1100 does not fit, so it goes to 1048, leaving the 32 of keep on the
    // screen. The inner max keeps clamp's bounds in order when the area is smaller than keep.
    auto place = [](int at, int size, int low, int high, int keep) {
        if (size <= high - low) return std::clamp(at, low, high - size);
        return std::clamp(at, low, std::max(low, high - keep));
    };
    // QRect::right() is the last column inside the rectangle, hence the + 1 for an exclusive edge.
    // A window wider than the area starts at its left edge.
    const int left = wanted.width() <= area.width()
                         ? place(wanted.left(), wanted.width(), area.left(), area.right() + 1, 0)
                         : area.left();
    const int top = place(wanted.top(), wanted.height(), area.top(), area.bottom() + 1, kTitleBar);
    const QRect moved = ToDevice(QRect(left, top, wanted.width(), wanted.height()));
    // The size comes from the original rectangle, not from the converted one: rounding in the two
    // scale conversions could otherwise change the window a little at each restart.
    return {moved.left(), moved.top(), moved.left() + (r.right - r.left), moved.top() + (r.bottom - r.top)};
}

// Runs fn at once on the window thread, else through Invoke, which waits; that wait is what lets
// callers capture their locals and buffers by reference. R has to be named at the call, as it
// cannot be deduced from a lambda, and needs a default value.
template <class R>
R OnWindowThreadResult(const std::function<R()>& fn) {
    if (OnWindowThread()) return fn();
    R result{};
    Invoke([&] { result = fn(); });
    return result;
}

// Minimised counts as shown, so a window can be visible and iconic at the same time.
bool ShowsNow(int cmd) {
    return cmd != SW_HIDE;
}
}  // namespace

// A window's own proc replaces DefaultProc and its answer is final; a proc that wants the default
// handling has to ask for it. The proc is copied because DestroyWindow, called from inside the
// handler, moves the original out and removes the window. A handle without a window answers 0.
LRESULT Deliver(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hWnd);
    if (!w) return 0;
    if (w->proc) {
        WindowProc proc = w->proc;  // the window may go while it runs
        return proc(hWnd, msg, wParam, lParam);
    }
    return DefaultProc(hWnd, msg, wParam, lParam);
}

// A window that can be resized is asked for its limits, as the platform
// asks them, before it is first shown; the answer bounds the user's drag.
static void ApplySizeLimits(HWND hWnd) {
    Window* w = Find(hWnd);
    if (!w || !w->peer || !(w->style & WS_THICKFRAME)) return;
    // Qt's usual maximum is far above 0x7fff, so that value stands for "no limit" in the question
    // put to the window.
    auto clampToLong = [](int v) { return static_cast<LONG>(std::min(v, 0x7fff)); };
    QSize min = w->peer->minimumSize(), max = w->peer->maximumSize();
    MINMAXINFO info{};
    info.ptMinTrackSize = {min.width(), min.height()};
    info.ptMaxTrackSize = {clampToLong(max.width()), clampToLong(max.height())};
    Deliver(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The handler may have destroyed the window or its peer, so the old pointer is not used again.
    w = Find(hWnd);
    if (!w || !w->peer) return;
    w->peer->setMinimumSize(std::max<int>(info.ptMinTrackSize.x, 0), std::max<int>(info.ptMinTrackSize.y, 0));
    // Untouched limits leave Qt's own maximum in place. If the handler lowers just the width to
    // 800, the maximum becomes 800 by 32767.
    if (info.ptMaxTrackSize.x < 0x7fff || info.ptMaxTrackSize.y < 0x7fff)
        w->peer->setMaximumSize(static_cast<int>(info.ptMaxTrackSize.x),
                                static_cast<int>(info.ptMaxTrackSize.y));
}

// Changes the show state in a fixed order: size limits on the first show, WM_SHOWWINDOW, the state
// fields, centring, the peer, then WM_SIZE for a fresh minimise. Handlers run in between and may
// change or destroy the window. Needs a live window and the window thread.
static void SetShowState(Window* w, int cmd) {
    if (ShowsNow(cmd) && !w->parent && !w->shownOnce) {
        HWND h = w->handle;
        ApplySizeLimits(h);
        w = Find(h);
        if (!w) return;
    }
    bool wasVisible = w->visible;
    bool wasIconic = w->iconic;
    bool show = ShowsNow(cmd);
    // Numbers this change so that a nested one can be noticed. If this call makes the count 5 and
    // the WM_SHOWWINDOW handler calls ShowWindow, the count is 6 on return and this call gives
    // way.
    unsigned change = ++w->showChanges;
    if (show != wasVisible) {
        Deliver(w->handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        w = Find(w->handle);
        if (!w) return;
        // The handler set a show state of its own (a placement, a minimised
        // start): that one stands.
        if (w->showChanges != change) return;
    }
    // Set after the message, so the WM_SHOWWINDOW handler still sees the old state in w->visible.
    w->visible = show;
    switch (cmd) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            // zoomed is left alone here: it remembers that a minimised window was maximised
            // before.
            w->iconic = true;
            break;
        case SW_SHOWMAXIMIZED:
            w->iconic = false;
            w->zoomed = true;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            // Restoring goes back one step. A maximised window that was minimised becomes
            // maximised again on the first SW_RESTORE and normal on the second, while
            // SW_SHOWNORMAL clears both flags at once.
            if (w->iconic)
                w->iconic = false;
            else if (cmd == SW_RESTORE)
                w->zoomed = false;
            if (cmd == SW_SHOWNORMAL) w->zoomed = false;
            break;
        // Hiding and plain showing land here and keep the iconic and zoomed flags, so a window
        // comes back in the form it had.
        default:
            break;
    }
    // Before SyncVisible, so that the window does not appear in one place and then jump. Later
    // shows keep the position it has by then.
    if (show && !w->parent && !w->shownOnce && (w->style & DS_CENTER)) Centre(w);
    SyncVisible(w);
    if (show && !w->parent && !w->shownOnce) {
        w->shownOnce = true;
        // The start-up benchmark waits for this line.
        if (std::getenv("QUORLINE_TRACE_SHOWN")) std::fprintf(stderr, "shown %s\n", w->text.c_str());
    }
    if (w->iconic && !wasIconic && !w->parent) {
        // Minimising tells the window its new client size: none. Only the
        // change does: hiding or showing a minimised window sends nothing,
        // or a window that hides itself when minimised would recurse.
        Deliver(w->handle, WM_SIZE, SIZE_MINIMIZED, 0);
    }
}

// The built-in behaviour behind every proc. ControlProc is asked first and may answer for its kind
// of control; otherwise the Window record is changed and the matching Sync call brings the peer in
// line. Messages without a case answer 0.
LRESULT DefaultProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hWnd);
    if (!w) return 0;
    if (auto r = ControlProc(w, msg, wParam, lParam)) return *r;
    switch (msg) {
        case WM_SETTEXT: {
            std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            // A single-line edit whose text changes tells its dialog, as typing does.
            bool notify = w->className == "Edit" && !(w->style & ES_MULTILINE) && text != w->text;
            // Stored before the notice goes out, so the dialog's EN_CHANGE handler reads the new
            // text. If it sets that same text again, notify is false and the exchange ends there.
            w->text = std::move(text);
            SyncText(w);
            if (notify) SendCommand(hWnd, EN_CHANGE);
            return TRUE;
        }
        case WM_GETTEXT: {
            // wParam is the buffer size with its terminator: 5 for the text "Hello!" copies "Hell"
            // and returns 4. Zero is turned away first because wParam - 1 would wrap to a huge
            // count.
            if (wParam == 0 || !lParam) return 0;
            auto* buf = reinterpret_cast<char*>(lParam);
            std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
            std::memcpy(buf, w->text.data(), n);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        // Closing destroys by default; a window that should stay open has to handle WM_CLOSE in
        // its proc.
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        // Returns the icon being replaced. A wParam other than ICON_BIG means the small one.
        case WM_SETICON: {
            HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
            SyncIcon(w);
            return reinterpret_cast<LRESULT>(old);
        }
        case EM_LINESCROLL:
            ScrollLines(w, static_cast<int>(lParam));
            return TRUE;
        case BM_GETCHECK:
            return w->check;
        case BM_SETCHECK:
            w->check = static_cast<int>(wParam);
            SyncCheck(w);
            return 0;
        case BM_CLICK:
            // As a click of the mouse: a check box toggles itself first.
            if (auto* button = qobject_cast<QAbstractButton*>(w->peer.data()); button && w->enabled) {
                button->click();
                return 0;
            }
            // Reached when the peer is not a Qt button, or the control is disabled. A disabled
            // control sends nothing; an enabled one reports the click to its parent directly.
            if (w->parent && w->enabled)
                SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), BN_CLICKED),
                             reinterpret_cast<LPARAM>(hWnd));
            return 0;
        case LB_ADDSTRING:
            w->items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
            SyncItems(w);
            return static_cast<LRESULT>(w->items.size() - 1);
        case LB_INSERTSTRING: {
            // Going through int turns a wParam of -1 back into a negative number. Negative
            // positions and those past the end both append, and the index really used is returned.
            auto index = static_cast<long>(static_cast<int>(wParam));
            if (index < 0 || index > static_cast<long>(w->items.size()))
                index = static_cast<long>(w->items.size());
            w->items.insert(w->items.begin() + index, lParam ? reinterpret_cast<const char*>(lParam) : "");
            SyncItems(w);
            return index;
        }
        case LB_DELETESTRING: {
            // A negative index becomes a huge unsigned one and fails the range check. Success
            // returns the number of items left.
            auto index = static_cast<std::size_t>(wParam);
            if (index >= w->items.size()) return LB_ERR;
            w->items.erase(w->items.begin() + static_cast<long>(index));
            if (w->curSel >= static_cast<int>(w->items.size())) w->curSel = -1;
            SyncItems(w);
            return static_cast<LRESULT>(w->items.size());
        }
        case LB_RESETCONTENT:
            w->items.clear();
            w->curSel = -1;
            SyncItems(w);
            return 0;
        case LB_GETCOUNT:
            return static_cast<LRESULT>(w->items.size());
        case LB_GETCURSEL:
            return w->curSel;
        case LB_SETCURSEL: {
            int index = static_cast<int>(wParam);
            // An index outside the list clears the selection. With three items, 5 stores -1 and
            // returns LB_ERR; -1 is the way to clear it on purpose.
            w->curSel = (index >= 0 && index < static_cast<int>(w->items.size())) ? index : -1;
            SyncItems(w);
            return w->curSel == index ? index : LB_ERR;
        }
        case LB_GETTEXTLEN: {
            auto index = static_cast<std::size_t>(wParam);
            return index < w->items.size() ? static_cast<LRESULT>(w->items[index].size()) : LB_ERR;
        }
        case LB_GETTEXT: {
            auto index = static_cast<std::size_t>(wParam);
            if (index >= w->items.size() || !lParam) return LB_ERR;
            // No buffer size comes with this message: the caller must provide LB_GETTEXTLEN plus
            // one byte, as the terminator is copied too.
            std::memcpy(reinterpret_cast<char*>(lParam), w->items[index].c_str(), w->items[index].size() + 1);
            return static_cast<LRESULT>(w->items[index].size());
        }
        // Compares whole strings without regard to case, from the first item on; among duplicates
        // the lowest index is returned.
        case LB_FINDSTRINGEXACT: {
            const char* want = lParam ? reinterpret_cast<const char*>(lParam) : "";
            for (std::size_t i = 0; i < w->items.size(); ++i)
                if (strcasecmp(w->items[i].c_str(), want) == 0) return static_cast<LRESULT>(i);
            return LB_ERR;
        }
        default:
            return 0;
    }
}

}  // namespace win

using namespace win;

// Returns after the handler has finished. A caller on another thread is blocked until then, so it
// must not hold a lock that a handler on the window thread may want.
LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return OnWindowThreadResult<LRESULT>([&] { return Find(hWnd) ? Deliver(hWnd, msg, wParam, lParam) : 0; });
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_QUIT) {
        // Quitting belongs to the loops and not to a window, so hWnd is not looked at and wParam
        // is the exit code.
        win::Post([code = static_cast<int>(wParam)] { win::QuitAllLoops(code); });
        return TRUE;
    }
    // This check waits for the window thread when called from another one, although the delivery
    // itself does not.
    bool exists = OnWindowThreadResult<bool>([&] { return Find(hWnd) != nullptr; });
    if (!exists) return FALSE;
    // The arguments are copied, but whatever lParam points to must live until delivery. The window
    // is looked up again because it may be gone by then; the message is then dropped, although the
    // caller was told TRUE.
    win::Post([=] {
        if (Find(hWnd)) Deliver(hWnd, msg, wParam, lParam);
    });
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    win::Post([exitCode] { win::QuitAllLoops(exitCode); });
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR text) {
    return OnWindowThreadResult<LRESULT>([&] {
        // Null text is sent as an empty string. The proc's answer decides the result, so a proc
        // that takes WM_SETTEXT and returns 0 makes this FALSE.
        return Find(hWnd) ? Deliver(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) : 0;
    })
               ? TRUE
               : FALSE;
}

int GetWindowTextA(HWND hWnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Leaves an empty string for the caller if the window does not exist or its proc writes
    // nothing.
    buffer[0] = 0;
    return static_cast<int>(
        SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hWnd) {
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// A null class or title matches anything, and case is ignored. The first match in the order of
// TopLevelWindows wins.
HWND FindWindowA(LPCSTR className, LPCSTR title) {
    return OnWindowThreadResult<HWND>([&]() -> HWND {
        for (HWND h : TopLevelWindows()) {
            Window* w = Find(h);
            // A window in the middle of DestroyWindow is still in the table but should not be
            // found any more.
            if (!w || w->destroying) continue;
            if (className && strcasecmp(className, w->className.c_str()) != 0) continue;
            if (title && strcasecmp(title, w->text.c_str()) != 0) continue;
            return h;
        }
        return nullptr;
    });
}

HWND GetWindow(HWND hWnd, UINT cmd) {
    return OnWindowThreadResult<HWND>([&]() -> HWND {
        Window* w = Find(hWnd);
        if (!w) return nullptr;
        if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
        // Siblings are the parent's children, or the top-level windows when there is no parent.
        // For B in the list A, B, C the next is C, the previous A, the first A and the last C;
        // stepping past either end gives null.
        std::vector<HWND> siblings = w->parent
                                         ? (Find(w->parent) ? Find(w->parent)->children : std::vector<HWND>{})
                                         : TopLevelWindows();
        auto it = std::find(siblings.begin(), siblings.end(), hWnd);
        if (it == siblings.end()) return nullptr;
        switch (cmd) {
            case GW_HWNDNEXT:
                return it + 1 == siblings.end() ? nullptr : *(it + 1);
            case GW_HWNDPREV:
                return it == siblings.begin() ? nullptr : *(it - 1);
            case GW_HWNDFIRST:
                return siblings.front();
            case GW_HWNDLAST:
                return siblings.back();
            default:
                return nullptr;
        }
    });
}

HWND GetParent(HWND hWnd) {
    return OnWindowThreadResult<HWND>([&]() -> HWND {
        Window* w = Find(hWnd);
        return w ? w->parent : nullptr;
    });
}

HWND GetDlgItem(HWND dialog, int id) {
    return OnWindowThreadResult<HWND>([&]() -> HWND {
        Window* w = Find(dialog);
        if (!w) return nullptr;
        // Looks at direct children, not deeper, and returns the first one with this id.
        for (HWND c : w->children)
            if (Window* cw = Find(c); cw && cw->id == id) return c;
        return nullptr;
    });
}

int GetDlgCtrlID(HWND hWnd) {
    return OnWindowThreadResult<int>([&] {
        Window* w = Find(hWnd);
        return w ? w->id : 0;
    });
}

int GetClassNameA(HWND hWnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Copied straight from the table: a probe over every handle value asks
    // this some 16,000 times in a row.
    auto copy = [&] {
        const Window* w = Find(hWnd);
        // One byte is kept for the terminator: a size of 4 for "Button" gives "But" and 3. An
        // unknown handle gives an empty string and 0, which a probe can take as "no window".
        std::size_t n =
            w ? std::min<std::size_t>(w->className.size(), static_cast<std::size_t>(size - 1)) : 0;
        if (n) std::memcpy(buffer, w->className.data(), n);
        buffer[n] = 0;
        return static_cast<int>(n);
    };
    return OnWindowThread() ? copy() : OnWindowThreadResult<int>(copy);
}

BOOL IsWindow(HWND hWnd) {
    return OnWindowThreadResult<BOOL>([&] { return Find(hWnd) ? TRUE : FALSE; });
}

BOOL IsWindowVisible(HWND hWnd) {
    return OnWindowThreadResult<BOOL>([&] {
        // A hidden ancestor hides everything below it, so the walk goes up to the top. It also
        // ends at once for an unknown handle, hence the second lookup afterwards.
        for (Window* w = Find(hWnd); w; w = Find(w->parent))
            if (!w->visible) return FALSE;
        return Find(hWnd) ? TRUE : FALSE;
    });
}

BOOL IsIconic(HWND hWnd) {
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        return w && w->iconic ? TRUE : FALSE;
    });
}

BOOL IsZoomed(HWND hWnd) {
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        return w && w->zoomed ? TRUE : FALSE;
    });
}

BOOL ShowWindow(HWND hWnd, int cmdShow) {
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        // Read before the change, as the result is the earlier visibility and not success. The
        // handlers run by SetShowState may destroy the window, so w is not touched after it.
        BOOL wasVisible = w->visible ? TRUE : FALSE;
        SetShowState(w, cmdShow);
        return wasVisible;
    });
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        // The result tells whether the window was disabled before, so FALSE means either that it
        // was enabled or that it does not exist.
        BOOL wasDisabled = w->enabled ? FALSE : TRUE;
        w->enabled = enable != FALSE;
        SyncEnabled(w);
        return wasDisabled;
    });
}

BOOL IsWindowEnabled(HWND hWnd) {
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        return w && w->enabled ? TRUE : FALSE;
    });
}

BOOL SetForegroundWindow(HWND hWnd) {
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        g_foreground = hWnd;
        RaisePeer(w);
        return TRUE;
    });
}

HWND GetForegroundWindow() {
    // Answers with the last window given to SetForegroundWindow, as long as it still exists.
    return OnWindowThreadResult<HWND>([] { return Find(g_foreground) ? g_foreground : nullptr; });
}

HWND SetFocus(HWND hWnd) {
    return OnWindowThreadResult<HWND>([&]() -> HWND {
        if (Window* w = Find(hWnd)) FocusPeer(w);
        return nullptr;
    });
}

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        if (!(flags & SWP_NOZORDER)) {
            // Of the possible insertAfter values just these two have an effect; others leave the
            // topmost flag as it is.
            if (insertAfter == HWND_TOPMOST) w->topmost = true;
            if (insertAfter == HWND_NOTOPMOST) w->topmost = false;
            SyncTopmost(w);
        }
        // Refreshes w->normal first, so that the part excluded by SWP_NOMOVE or SWP_NOSIZE keeps
        // its current value.
        ReadGeometry(w);
        RECT r = w->normal;
        if (!(flags & SWP_NOMOVE)) {
            LONG width = r.right - r.left, height = r.bottom - r.top;
            r.left = x;
            r.top = y;
            r.right = x + width;
            r.bottom = y + height;
        }
        // Follows the move because it measures from the new corner. From {100, 100, 500, 400},
        // moving to 20, 30 gives {20, 30, 420, 330}; a size of 300 by 200 then gives {20, 30, 320,
        // 230}.
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + cx;
            r.bottom = r.top + cy;
        }
        // With both flags set the call was about stacking order alone and the placement is left
        // alone.
        if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
            w->normal = r;
            SyncPlacement(w);
        }
        return TRUE;
    });
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement) {
    if (!placement) return FALSE;
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        ReadGeometry(w);
        placement->length = sizeof(WINDOWPLACEMENT);
        placement->flags = 0;
        // Iconic is tested before zoomed: a window minimised from the maximised state has both
        // flags and reports as minimised.
        placement->showCmd = w->iconic ? SW_SHOWMINIMIZED : w->zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        placement->ptMinPosition = {-1, -1};
        placement->ptMaxPosition = {-1, -1};
        placement->rcNormalPosition = w->normal;
        return TRUE;
    });
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement) {
    if (!placement) return FALSE;
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        // A stored rectangle may come from another set of screens, so it is corrected before use.
        // The placement is synced before the show state, so the window appears where it belongs.
        // Called from a WM_SHOWWINDOW handler, this state overrides the outer one.
        w->normal = OnSomeScreen(placement->rcNormalPosition);
        SyncPlacement(w);
        SetShowState(w, static_cast<int>(placement->showCmd));
        return TRUE;
    });
}

BOOL GetWindowRect(HWND hWnd, RECT* rect) {
    if (!rect) return FALSE;
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        ReadGeometry(w);
        *rect = w->normal;
        return TRUE;
    });
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
    if (!rect) return FALSE;
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w) return FALSE;
        QWidget* peer = w->peer;
        *rect = {0, 0, peer ? peer->width() : 0, peer ? peer->height() : 0};
        return TRUE;
    });
}

// Takes a window down from the outside in: hidden, told by WM_DESTROY while its children still
// exist, then the children, then the peer and the table entry. The lookup is repeated after each
// step that runs handlers, and a window already gone by then counts as success.
BOOL DestroyWindow(HWND hWnd) {
    return OnWindowThreadResult<BOOL>([&] {
        Window* w = Find(hWnd);
        if (!w || w->destroying) return FALSE;
        // Makes a second call, for instance from the WM_DESTROY handler, return FALSE instead of
        // starting over.
        w->destroying = true;
        if (w->visible && w->peer) w->peer->hide();
        Deliver(hWnd, WM_DESTROY, 0, 0);
        w = Find(hWnd);
        if (!w) return TRUE;
        // A copy, so that changes to the parent's list while children go do not disturb the loop.
        std::vector<HWND> children = w->children;
        for (HWND c : children) DestroyWindow(c);
        w = Find(hWnd);
        if (!w) return TRUE;
        // Taken out before Remove ends the record. The final message is then sent to this proc
        // directly, since Deliver would no longer find the window.
        WindowProc proc = std::move(w->proc);
        DropPeer(w);
        Remove(hWnd);
        if (g_foreground == hWnd) g_foreground = nullptr;
        // The last message: the object may let go of itself.
        if (proc) proc(hWnd, 0x0082 /* WM_NCDESTROY */, 0, 0);
        return TRUE;
    });
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    QPoint p = QCursor::pos();
    *point = {p.x(), p.y()};
    return TRUE;
}

BOOL IsWindowThread() {
    return win::OnWindowThread() ? TRUE : FALSE;
}
