// The desktop calls the program makes, with the platform's meaning. Every
// window lives on the window thread; calls from other threads are carried
// over to it (SendMessageA and SetWindowTextA wait for it, PostMessageA
// queues and returns).
#pragma once

#include "platform/win/WinTypes.h"

// Windows and messages.
LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL SetWindowTextA(HWND hWnd, LPCSTR text);
int GetWindowTextA(HWND hWnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hWnd);
HWND FindWindowA(LPCSTR className, LPCSTR title);
HWND GetWindow(HWND hWnd, UINT cmd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hWnd);
int GetClassNameA(HWND hWnd, LPSTR buffer, int size);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int cmdShow);
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
HWND SetFocus(HWND hWnd);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement);
BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL GetClientRect(HWND hWnd, RECT* rect);
BOOL DestroyWindow(HWND hWnd);
BOOL GetCursorPos(POINT* point);
BOOL EndDialog(HWND dialog, int result);
// GWL_STYLE and GWL_EXSTYLE.
LONG GetWindowLongA(HWND hWnd, int index);
LONG SetWindowLongA(HWND hWnd, int index, LONG value);

// Timers, one per window and id; setting a running one restarts it.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, void* timerProc);
BOOL KillTimer(HWND hWnd, UINT_PTR id);
void Sleep(DWORD ms);
DWORD GetTickCount();

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* time);

// Menus (resources of res/), not windows.
HMENU LoadMenuA(void* instance, UINT id);
HMENU GetMenu(HWND hWnd);
HMENU GetSubMenu(HMENU menu, int pos);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
int GetMenuStringA(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags);
BOOL DestroyMenu(HMENU menu);
// Shows a popup at the point; the chosen item is posted to owner as
// WM_COMMAND (or returned with TPM_RETURNCMD). Runs a modal loop.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// Message boxes.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);
BOOL Beep(DWORD frequency, DWORD duration);

// Icons and the tray.
HICON LoadIconA(void* instance, UINT id);
struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
    DWORD dwState;
    DWORD dwStateMask;
    char szInfo[256];  // the balloon's text, with NIF_INFO
    UINT uTimeout;
    char szInfoTitle[64];
    DWORD dwInfoFlags;
};
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);
// Hands a host that draws the icon's menu itself (StatusNotifier hosts send
// no right-button message) the first popup of menu resource menuId, with
// the marks of the owner's menu bar, kept current; its commands reach the
// owner as WM_COMMAND. Other hosts get none: the program pops up its own.
BOOL SetTrayIconMenu(HWND owner, UINT id, UINT menuId);
// Whether a tray shows the owner's icon now; without one a window that would
// hide to the tray could not be brought back.
BOOL IsTrayIconShown(HWND owner, UINT id);

// Programs. WinExec starts the program at path without a shell; the
// working folder is the process's own, or folder for WinExecIn.
UINT WinExec(LPCSTR path, UINT cmdShow);
UINT WinExecIn(LPCSTR path, UINT cmdShow, LPCSTR folder);
// Finds a program in the folders of path (':'-separated; null: PATH) and
// writes its full path to buffer. Returns the length written, the size
// needed when buffer is too small, or 0 when there is no such program.
DWORD SearchPathA(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD size, LPSTR buffer, LPSTR* filePart);
// Whether folder can be entered (the layer never moves the process's own
// working folder, which all threads share).
BOOL CanEnterFolder(LPCSTR folder);

// Context help: pop-ups from the program's help table.
BOOL WinHelpA(HWND hWnd, LPCSTR helpFile, UINT command, UINT_PTR data);

// Whether the caller runs on the window thread.
BOOL IsWindowThread();
