// The scenario harness: the whole main window runs offscreen inside its own
// modal loop, on the test clock and the simulated line, and the test walks
// through it as a user would. A failing scenario prints the status log.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/MainDlg.h"
#include "platform/clock/TestClock.h"
#include "support/ModalRecorder.h"

class Scenario {
  public:
    Scenario();
    ~Scenario();

    // Settings of a configured user (version "3.01"), before Run.
    void SetString(const char* name, const std::string& value, const char* key = nullptr);
    void SetNumber(const char* name, DWORD value, const char* key = nullptr);
    // Writes the simulated line's phonebook (simulated-line.conf beside the hive).
    void SetPhonebook(const std::string& text);

    // Runs the main window; body runs inside its modal loop. When body
    // returns and the window still runs, it is closed with Exit.
    void Run(const std::function<void(Scenario&)>& body);

    CMainDlg& dlg() { return *m_dlg; }
    ModalRecorder& modals() { return m_modals; }
    clk::TestClock& clock() { return *m_clock; }

    // Time passes: everything that falls due runs, in order.
    void Advance(clk::Ms ms);
    // Advances until the log holds the text or the limit passes; true when found.
    bool AdvanceUntilLog(const std::string& text, clk::Ms limit);
    void Click(int id);
    void Command(UINT id);

    std::string Log() const;
    std::vector<std::string> LogLines() const;
    bool Visible() const;
    bool Enabled(int id) const;
    std::vector<UINT_PTR> Timers() const;
    bool TimerRunning(UINT_PTR id) const;
    long TimerPeriod(UINT_PTR id) const;
    bool Ended() const { return m_ended; }
    // After Run: the window ended itself (WM_CLOSE, Exit) before the body was done.
    bool EndedItself() const { return m_endedItself; }
    std::string Caption() const;

  private:
    clk::TestClock* m_clock;
    ModalRecorder m_modals;
    CMainDlg* m_dlg = nullptr;
    bool m_ended = false;
    bool m_endedItself = false;
    std::string m_lastLog;
};
