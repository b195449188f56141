// The one modal run of dialogs and property sheets: the window is built for
// its owner, initialised, shown, offered to the modal seam once its loop is
// up, and runs until EndDialog or a quit, the owner's input blocked meanwhile.
#pragma once

#include <functional>

#include "platform/afx/Wnd.h"
#include "platform/win/Modal.h"

namespace afx {

// The owner a dialog, sheet or file dialog gets when made with this parent:
// the parent's top-level window, or the main window when none is named, and
// of that, the modal popup on top of it (a dialog opened while the settings
// sheet runs is the sheet's).
HWND SafeOwner(CWnd* parent);

// Runs self's window, built and attached, modally for owner. init sends
// WM_INITDIALOG; the window is shown after it when show is set and init did
// not end it. Returns the result given to EndModal, or -1 after a quit. The
// window is destroyed at the end.
long RunModal(CWnd& self, HWND owner, modal::Event event, bool show, const std::function<void()>& init);

// Ends the window's modal run, if one is made for it, and hides the window.
void EndModal(HWND window, int result);

}  // namespace afx
