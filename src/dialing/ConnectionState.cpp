/*
 * Walks the Remote Access connections until it meets the configured entry and reports that entry's
 * state. Connections met before it are hung up, and clearDialing tells the caller that a hang-up
 * was asked for. After a service error the answer gathered so far is returned.
 */
#include "dialing/ConnectionState.h"

#include <vector>

#include "platform/afx/WinApp.h"
#include "platform/ras/RasApi.h"
#include "platform/win/WinApi.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

ConnectionAnswer AskConnected(BOOL hangUp) {
    ConnectionAnswer answer;
    std::vector<RASCONN> connections(1);
    connections[0].dwSize = sizeof(RASCONN);
    DWORD bytes = sizeof(RASCONN);
    DWORD count = 0;
    DWORD result = RasEnumConnectionsA(connections.data(), &bytes, &count);
    if (result == ERROR_BUFFER_TOO_SMALL) {
        // Room for one was tried first; count now says how many there are and bytes how large the
        // buffer must be. With three connections, the second call gets three elements.
        connections.assign(count, RASCONN{});
        connections[0].dwSize = sizeof(RASCONN);
    }
    if (result != 0 && RasEnumConnectionsA(connections.data(), &bytes, &count) != 0) {
        AfxMessageBox("RasEnumConnections() error.");
        return answer;
    }
    for (DWORD i = 0; i < count; ++i) {
        const RASCONN& connection = connections[i];
        // Read afresh for each connection: the setting may change meanwhile.
        CRegistry registry(settings::kSettingsKey, HKEY_CURRENT_USER);
        if (registry.ReadString(settings::kConnection) != connection.szEntryName) {
            // At most the configured entry stays connected.
            RasHangUpA(connection.hrasconn);
            answer.clearDialing = TRUE;
            continue;
        }
        RASCONNSTATUS status{};
        status.dwSize = sizeof(RASCONNSTATUS);
        if (RasGetConnectStatusA(connection.hrasconn, &status) != 0) {
            AfxMessageBox("RasGetConnectStatus() error.");
            return answer;
        }
        if (status.rasconnstate == RASCS_Disconnected) {
            RasHangUpA(connection.hrasconn);  // releases the dead connection
            answer.clearDialing = TRUE;
        } else if (status.rasconnstate == RASCS_Connected) {
            if (hangUp) {
                RasHangUpA(connection.hrasconn);
                Sleep(3000);
                answer.clearDialing = TRUE;
            }
            // Set even after the hang-up above, so it says the entry was found connected. Other
            // states, such as still dialling, leave it FALSE.
            answer.connected = TRUE;
        }
        return answer;  // the connections after the configured one are not looked at
    }
    return answer;
}
