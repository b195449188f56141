// The keeper of timer 10: it closes the client's two error boxes and, while
// our line is up, sends the client's window the command that keeps it
// signed on.
#include "app/MainDlg.h"
#include "keeping/IcqWindow.h"

namespace {
constexpr char kSecurityErrorTitle[] = "ICQ Security Error !";
constexpr char kNetworkErrorTitle[] = "ICQ Network Error";
constexpr WPARAM kStayOnlineCommand = 61422;
}  // namespace

void CMainDlg::OnIcqKeeper() {
    if (HWND box = ::FindWindowA(nullptr, kSecurityErrorTitle)) ::PostMessageA(box, WM_CLOSE, 0, 0);
    if (HWND box = ::FindWindowA(nullptr, kNetworkErrorTitle)) ::SendMessageA(box, WM_CLOSE, 0, 0);
    HWND icq = FindIcqWindow();
    if (!icq) return;
    if (IsConnected(0)) ::SendMessageA(icq, WM_COMMAND, kStayOnlineCommand, 0);
}
