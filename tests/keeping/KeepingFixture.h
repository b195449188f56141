// What the keeping scenarios share: a configured user on the simulated line
// and a few looks at the line and the menus.
#pragma once

#include <string>

#include "platform/ras/RasApi.h"
#include "platform/win/WinApi.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

namespace keeping_test {

// A user who dials the entry "Net" at 111; the entry's section gets more.
inline void Configure(Scenario& s, const std::string& entryLines = "calls = connect\n") {
    s.SetPhonebook("[Net]\nnumber = 555-0100\nanswer-after = 1\n" + entryLines);
    s.SetString(settings::kConnection, "Net");
    s.SetNumber(settings::kDelay, 5);
    s.SetNumber(settings::kLimitedTime, 60);
    s.SetString(settings::kNormal, "111", settings::kNumbersKey);
}

// The calls of the entry the service lists, in whatever state.
inline DWORD ListedCalls() {
    RASCONN conns[4] = {};
    conns[0].dwSize = sizeof(RASCONN);
    DWORD bytes = sizeof conns, count = 0;
    if (RasEnumConnectionsA(conns, &bytes, &count) != 0) return 99;
    return count;
}

inline int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

inline bool MainMenuChecked(Scenario& s, UINT command) {
    return (::GetMenuState(::GetMenu(s.dlg().m_hWnd), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

inline DWORD Setting(const char* name) {
    return CRegistry(settings::kSettingsKey, HKEY_CURRENT_USER).ReadNumber(name);
}

}  // namespace keeping_test
