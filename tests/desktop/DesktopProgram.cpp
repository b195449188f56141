#include "desktop/DesktopProgram.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
const char kSheetTitle[] = "^QuorLine Settings$";
}  // namespace

DesktopProgram::DesktopProgram(const DesktopSession& session, const std::string& settings,
                               const ProgramRun::Environment& extra, const std::string& hiveName,
                               const std::vector<std::string>& args, const std::string& line)
    : m_session(session) {
    const std::string dir = std::getenv("QL_TEST_DIR");
    const std::string hive = dir + "/" + hiveName + ".reg";
    if (!std::filesystem::exists(hive))
        std::ofstream(hive) << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\r\n"
                               "\"version\"=\"3.01\"\r\n\"connection\"=\"Demo ISP\"\r\n"
                               "\"MinimizeStart\"=dword:00000000\r\n"
                            << settings
                            << "\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\r\n"
                               "\"normal\"=\"555-0100\"\r\n";
    std::ofstream(dir + "/simulated-line.conf") << "[Demo ISP]\nnumber = 555-0100\n" << line;
    ProgramRun::Environment env = session.Environment();
    for (const auto& [name, value] : extra) env[name] = value;
    m_run = std::make_unique<ProgramRun>(args, env, hiveName);
    m_main = session.WaitWindow("^QuorLine");
    // Not dialing, it goes shortly after it is shown: into the tray where
    // the desktop has one, else to the taskbar, from where it is brought
    // back and stays. (A minimised window is unmapped too: the two differ
    // only in its state.)
    if (m_main && session.hasTray())
        DesktopSession::WaitUntil([&] { return !session.Mapped(m_main); }, 5);
    else if (m_main &&
             DesktopSession::WaitUntil([&] { return session.HasState(m_main, "_NET_WM_STATE_HIDDEN"); }, 5))
        FocusMain();
}

DesktopProgram::~DesktopProgram() = default;

std::string DesktopProgram::Hive() const {
    return ProgramRun::ReadAll(m_run->hive);
}

void DesktopProgram::FocusMain() const {
    m_session.Run("xdotool windowactivate --sync " + std::to_string(m_main));
}

void DesktopProgram::MenuCommand(const std::string& menu, const std::string& keys) const {
    FocusMain();
    m_session.Run("xdotool key alt+" + menu + " sleep 0.4 key " + keys);
}

DesktopSession::Window DesktopProgram::OpenSettings() const {
    // The last item of the Settings menu.
    MenuCommand("s", "Up Return");
    return m_session.WaitWindow(kSheetTitle, 10);
}

DesktopSession::Window DesktopProgram::WaitBox() const {
    DesktopSession::Window box = 0;
    DesktopSession::WaitUntil([&] {
        for (auto w : m_session.Windows("^QuorLine$"))
            if (w != m_main) box = w;
        return box != 0;
    });
    return box;
}

bool DesktopProgram::Exit() {
    // The last item of the Connect menu, once the menu is up; again after a
    // menu that came up too late for the keys.
    for (int attempt = 0; attempt < 3; ++attempt) {
        FocusMain();
        m_session.Run("xdotool key Escape key alt+c sleep 0.4 key Up Return");
        if (m_run->Wait(5)) return true;
    }
    return false;
}
