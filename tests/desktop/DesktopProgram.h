// The program on a desktop session, as a configured user on the simulated
// line (its calls go busy), with settings of the test's own. The hive stays
// between runs of the same name, so a run sees what the one before stored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/DesktopSession.h"

class DesktopProgram {
  public:
    // line: how the simulated line answers.
    // settings: more lines of the program's key ("name"=dword:... ) for the
    // first run of this hive; args: more of the command line (toolkit
    // options such as -style).
    DesktopProgram(const DesktopSession& session, const std::string& settings = "",
                   const ProgramRun::Environment& extra = {}, const std::string& hiveName = "desktop",
                   const std::vector<std::string>& args = {}, const std::string& line = kBusyLine);
    // The simulated line's entry for the phonebook's one connection.
    static constexpr char kBusyLine[] = "calls = busy\n";
    ~DesktopProgram();

    // The main window, once mapped (0 when it never came).
    DesktopSession::Window main() const { return m_main; }
    ProgramRun& run() { return *m_run; }
    // The hive's text as the program left it.
    std::string Hive() const;

    // Brings the main window to the front and gives it the focus.
    void FocusMain() const;
    // Settings > Configuration from the main window's menu, by the keyboard;
    // the sheet's window once it is mapped, or 0.
    DesktopSession::Window OpenSettings() const;
    // The item of a menu of the main window's menu bar: the menu's
    // mnemonic, then the keys that pick the item once it is up.
    void MenuCommand(const std::string& menu, const std::string& keys) const;
    // A message box of the program once mapped (its caption is the
    // program's name, which the main window's may be too), or 0.
    DesktopSession::Window WaitBox() const;
    // Connect > Exit from the main window's menu; true once the process ended.
    bool Exit();

  private:
    const DesktopSession& m_session;
    std::unique_ptr<ProgramRun> m_run;
    DesktopSession::Window m_main = 0;
};
