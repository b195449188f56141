// CDialerApp: the application object; it runs the main window modally and
// the program ends with it.
#pragma once

#include "app/CommandLine.h"
#include "app/Demo.h"
#include "platform/afx/WinApp.h"

class CDialerApp : public CWinApp {
  public:
    CDialerApp();
    int ParseCommandLine(const std::vector<std::string>& args, StartupOptions& options) override;
    BOOL InitInstance() override;
    BOOL OnCmdMsg(UINT id, WORD code) override;

    void OnConnect();
    void OnExit();
    // Opens the settings sheet, or brings the one open forward: two sheets
    // would each write their own, stale, values over the other's.
    void OnConfiguration();
    void OnAbout();

    const app::CommandLine& commandLine() const { return m_commandLine; }

  private:
    // --demo: the throwaway folder; an exit status, or -1 to go on.
    int PrepareDemo();

    app::CommandLine m_commandLine;
    CDemo m_demo;
    CWnd* m_sheet = nullptr;  // the settings sheet while it runs
};

CDialerApp& TheApp();
