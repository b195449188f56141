// The main window's destruction and first showing.
#include "app/MainDlg.h"
#include "res/ResourceIds.h"

void CMainDlg::OnDestroy() {
    // 1.-2. The check-now dialog and the new-mail notice close first (they
    //       come with the mail checks).
    // 3.-4. The placement is stored here (it comes with window placement).
    // 5. The tray icon goes.
    RemoveTrayIcon(ids::kIcon);
    // 6. The default processing.
    Default();
}

void CMainDlg::OnShowWindow(BOOL, UINT) {
    // The first showing restores the stored placement (window placement).
    Default();
}
