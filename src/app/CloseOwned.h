// The dialogs the main window owns (the check-now dialog, the new-mail
// notice) go the same way when they are replaced and when the window goes.
#pragma once

#include "platform/win/WinTypes.h"

// Closes an owned dialog (hiding it, for a modeless one) and deletes it.
template <class Dialog>
void CloseOwned(Dialog*& dialog) {
    if (!dialog) return;
    if (dialog->m_hWnd) dialog->SendMessage(WM_CLOSE);
    delete dialog;
    dialog = nullptr;
}
