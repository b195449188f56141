// The switch and mail commands of the menus. Their features (the mail
// checks, keeping the connection, the ICQ keeper) are built in later steps;
// until then the commands reach the main window and change nothing.
#include "app/MainDlg.h"

void CMainDlg::OnCheckNow() {}
void CMainDlg::OnEnableCheckEmail() {}
void CMainDlg::OnDisconnectAndExit() {}
void CMainDlg::OnKeepIcq() {}
void CMainDlg::OnKeepOnline() {}
