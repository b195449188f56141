// New-mail balloons where no tray shows the icon: the desktop's notification
// server on the session bus (org.freedesktop.Notifications) shows them.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

namespace win {

// Sends the balloon as a desktop notification, replacing the one sent
// before. Asynchronous: without a server nothing shows, as without a tray.
// Its default action, where the server offers actions, posts the owner's
// callback message with NIN_BALLOONUSERCLICK, as a click on a balloon does.
void NotifyDesktop(HWND owner, UINT id, UINT callback, const std::string& title, const std::string& text);

}  // namespace win
