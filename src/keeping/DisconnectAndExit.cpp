// "&Disconnect and Exit": hangs up and ends the program, or only hangs up
// while a dial of the check-now dialog or of the offline schedule is under
// way (the mail checks use it to hang up after themselves).
#include "app/MainDlg.h"

void CMainDlg::OnDisconnectAndExit() {
    // Asked before the hang-up below: from then on the call reports itself
    // disconnected, so the look at the entry's connections after it would
    // miss that the line was up.
    RASCONNSTATUS status{};
    status.dwSize = sizeof status;
    const bool wasUp =
        RasGetConnectStatusA(m_hRasConn, &status) == 0 && status.rasconnstate == RASCS_Connected;

    if (!m_checkNowDial && !m_scheduleDial) PostMessage(WM_CLOSE);
    ResetToIdle();
    RasHangUpA(m_hRasConn);
    m_dialing = 0;
    // A connection of the entry that the handle does not reach (one found
    // at start-up, or dialled by another program) is hung up here.
    const bool hungUpHere = IsConnected(1);
    if (wasUp || hungUpHere) Log("Disconnect.");
    // What a check-now or schedule dial was for is over with the line; a
    // caller that wants only the hang-up sets its flag just before.
    m_checkNowDial = 0;
    m_scheduleDial = 0;
}
