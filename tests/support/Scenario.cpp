/*
 * Drives the main dialog from inside its own modal loop, on a test clock. Run registers a dialog
 * handler with the recorder and calls DoModal; the handler lets the body work the window, then
 * ends it with a result reserved for the harness. While Run is active the queries read the live
 * window, and otherwise they fall back to m_lastLog or to empty values. Settings and phonebook go
 * to files, so they are written before Run.
 */
#include "support/Scenario.h"

#include <gtest/gtest.h>
#include <fstream>
#include <memory>

#include "app/DialerApp.h"
#include "platform/reg/RegApi.h"
#include "platform/win/TimerControl.h"
#include "platform/win/TrayControl.h"
#include "platform/win/WindowThread.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

Scenario::Scenario() {
    auto clock = std::make_unique<clk::TestClock>();
    // Taken before the move, which leaves the local pointer empty; ownership goes to Install.
    m_clock = clock.get();
    clk::Install(std::move(clock));
    win::UseVirtualTray(true);
    SetString(settings::kVersion, settings::kLayoutVersion);
}

Scenario::~Scenario() {
    if (::testing::Test::HasFailure())
        std::fprintf(stderr, "--- status log ---\n%s------------------\n", m_lastLog.c_str());
}

void Scenario::SetString(const char* name, const std::string& value, const char* key) {
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    reg.WriteString(name, value, key);
}

void Scenario::SetNumber(const char* name, DWORD value, const char* key) {
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    reg.WriteNumber(name, value, key);
}

void Scenario::SetPhonebook(const std::string& text) {
    std::ofstream(reg::HiveFolder() + "/simulated-line.conf") << text;
}

namespace {
constexpr int kHarnessEnd = 0x7E57;
}  // namespace

void Scenario::Run(const std::function<void(Scenario&)>& body) {
    CDialerApp& app = TheApp();
    CMainDlg dlg;
    m_dlg = &dlg;
    app.m_pMainWnd = &dlg;
    m_modals.OnModal(modal::Kind::Dialog, [this, &body, &dlg](const modal::Event& e) -> std::optional<int> {
        // Other dialogs opened during the run reach this handler too. Passing them on keeps the
        // body from starting again inside them.
        if (e.templateId != static_cast<int>(dlg.templateId()) || e.window != dlg.m_hWnd) return std::nullopt;
        m_clock->Settle();
        body(*this);
        m_lastLog = dlg.m_log;
        // Ends the window as Esc would, with a result of the harness's own so a
        // window that ended itself first can be told apart.
        if (dlg.m_hWnd) return kHarnessEnd;
        return std::nullopt;
    });
    m_endedItself = dlg.DoModal() != kHarnessEnd;
    // Read again because closing may have added lines; dlg is a local that outlives its window.
    m_lastLog = dlg.m_log;
    m_ended = true;
    app.m_pMainWnd = nullptr;
    m_dlg = nullptr;
}

void Scenario::Advance(clk::Ms ms) {
    m_clock->Advance(ms);
    if (m_dlg) m_lastLog = m_dlg->m_log;
}

bool Scenario::AdvanceUntilLog(const std::string& text, clk::Ms limit) {
    // The limit becomes a fixed end time. With Now at 500 and a limit of 1000 the end is 1500; if
    // Step returns false at 1200, Advance covers the remaining 300.
    clk::Ms end = m_clock->Now() + limit;
    auto found = [&] { return m_dlg && m_dlg->m_log.find(text) != std::string::npos; };
    while (m_dlg && !found()) {
        if (!m_clock->Step(end)) {
            Advance(end - m_clock->Now());
            break;
        }
    }
    if (m_dlg) m_lastLog = m_dlg->m_log;
    // Searches once more, since the last Advance may have logged the text.
    return found();
}

void Scenario::Click(int id) {
    // Needs a running window, as m_dlg is not tested here. An id without a control sends nothing,
    // but the clock still settles.
    if (HWND b = ::GetDlgItem(m_dlg->m_hWnd, id)) ::SendMessageA(b, BM_CLICK, 0, 0);
    m_clock->Settle();
}

void Scenario::Command(UINT id) {
    ::SendMessageA(m_dlg->m_hWnd, WM_COMMAND, id, 0);
    m_clock->Settle();
}

std::string Scenario::Log() const {
    return m_dlg ? m_dlg->m_log : m_lastLog;
}

std::vector<std::string> Scenario::LogLines() const {
    std::vector<std::string> lines;
    std::string log = Log();
    std::size_t pos = 0;
    // Empty lines inside the log are kept, while a final line break adds none: "a\r\n\r\nb\r\n"
    // gives "a", "" and "b".
    while (pos < log.size()) {
        std::size_t end = log.find("\r\n", pos);
        if (end == std::string::npos) end = log.size();
        lines.push_back(log.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

bool Scenario::Visible() const {
    return m_dlg && ::IsWindowVisible(m_dlg->m_hWnd);
}

bool Scenario::Enabled(int id) const {
    return m_dlg && ::IsWindowEnabled(::GetDlgItem(m_dlg->m_hWnd, id));
}

std::vector<UINT_PTR> Scenario::Timers() const {
    return m_dlg ? win::RunningTimers(m_dlg->m_hWnd) : std::vector<UINT_PTR>{};
}

bool Scenario::TimerRunning(UINT_PTR id) const {
    // A negative period stands for no timer, so a period of 0 still counts as running.
    return TimerPeriod(id) >= 0;
}

long Scenario::TimerPeriod(UINT_PTR id) const {
    return m_dlg ? win::TimerPeriod(m_dlg->m_hWnd, id) : -1;
}

std::string Scenario::Caption() const {
    return m_dlg ? m_dlg->GetWindowText() : std::string();
}
