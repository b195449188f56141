// Keeping the line: the connection watch of timer 9, which closes the
// service's reconnect prompt and, with keep-connection on, dials again once
// the line is down; and the dial-tone wait of timer 18 after a call that
// found no dial tone.
#include "app/MainDlg.h"
#include "dialing/ConnectionState.h"

void CMainDlg::OnConnectionWatch() {
    if (m_dialing) return;
    UpdateStatusCaption();
    HWND prompt = ::FindWindowA(nullptr, kReconnectPromptTitle);
    if (IsConnected(0)) return;
    // The prompt goes whether or not we dial again ourselves.
    if (prompt) ::PostMessageA(prompt, WM_CLOSE, 0, 0);
    if (!m_keepOnline) return;
    if (prompt) {
        ::SendMessageA(prompt, WM_CLOSE, 0, 0);
        Log("Reconnecting to server...");
        if (IsIconic()) SetWindowText("QuorLine Reconnect...");
    }
    for (UINT id : {9u, 10u, 12u, 13u}) KillTimer(id);
    RasHangUpA(m_hRasConn);
    // Timer 11 dials once the old call's handle is gone; timer 9 comes back
    // with the return to idle.
    StartTimer(11, 300);
}

void CMainDlg::StartDialToneWait() {
    Log("Wait 3 minutes for dial tone.");
    m_dialToneTicks = 0;  // each wait lasts three full ticks
    StartTimer(18, 60000);
    KillTimer(9);
}

void CMainDlg::OnDialToneWait() {
    if (++m_dialToneTicks < 3) return;
    m_dialToneTicks = 0;
    KillTimer(18);
    StartTimer(11, 300);
}
