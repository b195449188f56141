// CWnd: a program object bound to a window of the layer. Constructing one
// makes no window (the registry store is a CWnd built on worker threads);
// Create, a dialog's DoModal or Attach binds it to one.
#pragma once

#include <map>
#include <memory>

#include "platform/afx/String.h"
#include "platform/win/WinApi.h"

class CDataExchange;

class CWnd {
  public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
    operator HWND() const { return m_hWnd; }

    // Binds this object to an existing window (its messages come here).
    BOOL Attach(HWND hWnd);
    HWND Detach();
    // The object bound to a window, or a wrapper of it kept by the layer.
    static CWnd* FromHandle(HWND hWnd);

    // The platform's calls on this window.
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    BOOL ShowWindow(int cmdShow);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL SetForegroundWindow();
    CWnd* SetFocus();
    BOOL DestroyWindow();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* timerProc);
    BOOL KillTimer(UINT_PTR id);
    HMENU GetMenu() const;
    HICON SetIcon(HICON icon, BOOL big);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    // A control of this window (a wrapper the layer keeps), or null.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    DWORD GetExStyle() const;
    // Removes, then adds, extended styles; TRUE when they changed.
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    // Data exchange between members and controls; save = TRUE reads controls.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // Message handling: WindowProc asks OnWndMsg (the class's map, then its
    // bases) and falls back to the default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Command routing: a command the window does not handle goes on to the
    // application object.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled.
    LRESULT Default();
    // Called after the window is gone.
    virtual void PostNcDestroy() {}

    // The layer's hook: routes a window's messages to its object.
    static LRESULT Route(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    struct Current {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    Current m_current{};

  private:
    mutable std::map<int, std::unique_ptr<CWnd>> m_children;
};
