// CWinApp: the application object. There is one, a static object; the
// layer's AfxWinMain starts the platform and calls its InitInstance.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/Wnd.h"

struct StartupOptions {
    bool headless = false;             // no window shown; log lines to standard output
    std::string hive;                  // hive file; empty: the default
    std::string line;                  // Remote Access line backend; empty: the setting
    std::vector<std::string> toolkit;  // the toolkit's own options, for it
};

class CWinApp {
  public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();

    // Reads the command line before the platform starts; returns -1 to go
    // on, or the exit status to end with.
    virtual int ParseCommandLine(const std::vector<std::string>& args, StartupOptions& options);
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Commands routed from the main window that it did not handle.
    virtual BOOL OnCmdMsg(UINT id, WORD code);
    // The platform's application help: the program's help index.
    void OnHelp();
    // Asks the program's help for a topic (HELP_CONTEXT, HELP_CONTEXTPOPUP).
    virtual void WinHelp(DWORD data, UINT command = HELP_CONTEXT);

    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName;
    int m_exitCode = 0;
};

// The exit status of a start that finds an instance running on the same
// settings and cannot bring it forward: a status of its own, so a service
// manager can tell it from a failure that a restart may mend.
constexpr int kExitAlreadyRunning = 3;

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
BOOL AfxSocketInit();
void Enable3dControlsStatic();
// Starts the platform, runs the application object and returns the exit status.
int AfxWinMain(int argc, char** argv);
