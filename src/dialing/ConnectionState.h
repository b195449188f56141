// Whether the configured entry's connection is up, asked of the Remote
// Access service. Other dial-up connections met on the way are hung up.
// The question needs no main window: the mail workers ask it on their own
// threads. CMainDlg::IsConnected asks it and clears m_dialing when told to.
#pragma once

#include "platform/win/WinTypes.h"

// The service's own prompt to dial a dropped connection again.
inline constexpr char kReconnectPromptTitle[] = "Reestablish Connection";

struct ConnectionAnswer {
    BOOL connected = FALSE;
    BOOL clearDialing = FALSE;  // the window thread's caller clears m_dialing
};

// hangUp: hang the configured connection up (3000 ms Sleep on the clock).
ConnectionAnswer AskConnected(BOOL hangUp);
