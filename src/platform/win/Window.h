// The layer's window objects and the handle table. Internal to the layer.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace win {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct Window {
    HWND handle = nullptr;
    std::string className;
    std::string text;
    HWND parent = nullptr;
    HWND owner = nullptr;        // top-level windows: the top-level that owns it
    std::vector<HWND> children;  // creation order
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool visible = false;
    bool enabled = true;
    bool iconic = false;
    bool zoomed = false;
    bool topmost = false;
    bool shownOnce = false;
    unsigned showChanges = 0;           // show-state changes so far, to see nested ones
    int check = 0;                      // buttons
    std::vector<std::string> items;     // list boxes
    int curSel = -1;                    // list boxes, tab controls
    int hExtent = 0;                    // list boxes: horizontal scrolling extent
    HWND buddy = nullptr;               // up-down controls: the edit they step
    HWND upDown = nullptr;              // edits: the up-down control stepping them
    int rangeLow = 0, rangeHigh = 100;  // up-down controls
    HMENU menu = nullptr;               // menu bar
    HICON iconBig = nullptr, iconSmall = nullptr;
    bool pendingFrame = false;   // top-level: placed before its frame was known
    QRect placedFrame;           // ...at this frame, in logical pixels
    bool pendingCentre = false;  // top-level: centred before its frame was known
    RECT normal{0, 0, 0, 0};     // restored rectangle, screen pixels
    QPointer<QWidget> peer;      // the Qt widget that shows it, if any
    QPointer<QWidget> client;    // dialogs: the client area the controls sit on
    std::string shownText;       // multi-line edits: the text the widget holds
    int defaultId = IDOK;        // dialogs: the default button
    WindowProc proc;             // null: default processing only
    bool destroying = false;
};

// Creates a window object with the next free handle value.
Window* CreateWindowObject(const std::string& className, HWND parent, int id, DWORD style);
// The live window behind a handle, or null. Window thread only.
Window* Find(HWND hWnd);
// Removes a window from the table (after WM_DESTROY).
void Remove(HWND hWnd);
// Top-level windows in creation order.
std::vector<HWND> TopLevelWindows();
// Handle values still in use (for tests of the allocation).
std::size_t LiveWindowCount();
// How often the bell was rung with Beep (headless runs too, where it is silent).
int BeepCount();

// Default processing of a message (text, show state, list boxes, ...).
LRESULT DefaultProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure on the window thread.
LRESULT Deliver(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Qt text <-> the program's bytes: UTF-8, bytes that are not valid UTF-8 as Latin-1.
QString ToQt(const std::string& bytes, bool crlfToLf = false);
std::string FromQt(const QString& text, bool lfToCrlf = false);

}  // namespace win
