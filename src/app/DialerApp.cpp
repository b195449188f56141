/*
 * Carries the program from its command line to the end of its main window and routes the menu
 * commands. ParseCommandLine comes first, since InitInstance selects the line it stored and seeds
 * the demo it prepared before showing the main window modally. While that window runs, OnCmdMsg
 * looks commands up in a table and passes the rest to the base class.
 */
#include "app/DialerApp.h"

#include <cstdio>

#include "app/AboutDlg.h"
#include "app/MainDlg.h"
#include "config/ConfigSheet.h"
#include "platform/ras/RasApi.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

CDialerApp theApp;

struct AppCommand {
    UINT id;
    void (CDialerApp::*handler)();
};

constexpr AppCommand kCommands[] = {
    {ids::kCmdConnect, &CDialerApp::OnConnect},
    {ids::kCmdExit, &CDialerApp::OnExit},
    {ids::kCmdConfiguration, &CDialerApp::OnConfiguration},
    {ids::kCmdContents, &CWinApp::OnHelp},
    {ids::kCmdAbout, &CDialerApp::OnAbout},
    {ID_HELP, &CWinApp::OnHelp},
};

}  // namespace

CDialerApp& TheApp() {
    return theApp;
}

CDialerApp::CDialerApp() : CWinApp("QuorLine") {}

int CDialerApp::ParseCommandLine(const std::vector<std::string>& args, StartupOptions& options) {
    int result = app::ParseArguments(args, m_commandLine);
    // Runs only when parsing says to go on, so "--demo --help" makes no folder.
    if (result < 0 && m_commandLine.demo) result = PrepareDemo();
    // Copied after PrepareDemo, which fills in the hive and line the caller must see.
    options = m_commandLine.options;
    return result;
}

int CDialerApp::PrepareDemo() {
    StartupOptions& options = m_commandLine.options;
    // The demo brings its own hive and runs on the simulated line.
    const char* clash = nullptr;
    if (!options.hive.empty()) clash = "--hive";
    if (!options.line.empty() && options.line != "simulated") clash = "--line";
    if (clash) {
        std::fprintf(stderr, "quorline: --demo keeps its own settings and line; it cannot be used with %s\n",
                     clash);
        return 2;
    }
    std::string error;
    if (!m_demo.Prepare(&options.hive, &error)) {
        std::fprintf(stderr, "quorline: %s\n", error.c_str());
        return 1;
    }
    options.line = "simulated";
    return -1;
}

BOOL CDialerApp::InitInstance() {
    res::RegisterProgramResources();
    std::string error;
    if (!ras::SelectLine(m_commandLine.options.line, &error)) {
        std::fprintf(stderr, "quorline: %s\n", error.c_str());
        m_exitCode = 2;
        return FALSE;
    }
    // The demo's settings are in place before the main window reads any.
    if (m_demo.active()) m_demo.Seed();
    // 1. Sockets.
    if (!AfxSocketInit()) {
        AfxMessageBox("Windows sockets initialization failed.");
        return FALSE;
    }
    // 2. The 3-D look of dialog controls.
    Enable3dControlsStatic();
    // 3. The main window, run modally.
    auto* dlg = new CMainDlg;
    // Set before DoModal so that OnConnect and OnExit find the window while it runs, and cleared
    // before the delete so that they never use a dead pointer.
    m_pMainWnd = dlg;
    dlg->DoModal();
    // 4. The program ends with the main window.
    m_pMainWnd = nullptr;
    delete dlg;
    if (m_demo.active()) m_demo.End();
    return FALSE;
}

BOOL CDialerApp::OnCmdMsg(UINT id, WORD code) {
    for (const auto& c : kCommands)
        if (c.id == id && code == 0) {
            (this->*c.handler)();
            return TRUE;
        }
    return CWinApp::OnCmdMsg(id, code);
}

void CDialerApp::OnConnect() {
    // Sent rather than posted, so the window has handled the start by the time this returns.
    if (m_pMainWnd) ::SendMessageA(m_pMainWnd->m_hWnd, WM_COMMAND, ids::kStart, 0);
}

void CDialerApp::OnExit() {
    // Ends the modal loop; a call or connection in progress stays.
    if (m_pMainWnd) ::PostMessageA(m_pMainWnd->m_hWnd, WM_QUIT, 0, 0);
}

void CDialerApp::OnConfiguration() {
    if (m_sheet && m_sheet->m_hWnd) {
        m_sheet->SetForegroundWindow();
        return;
    }
    CConfigSheet sheet("QuorLine Settings");
    // The sheet lives on the stack, so this pointer is good only while DoModal runs. The command
    // can arrive again during that time, and the test above then finds the open sheet.
    m_sheet = &sheet;
    sheet.DoModal();
    m_sheet = nullptr;
}

void CDialerApp::OnAbout() {
    CAboutDlg about;
    about.DoModal();
}
