// The tray icon's balloon for new mail: a window brought to the front is
// often kept behind by today's window managers, the balloon is seen.
#include <cstring>

#include "app/MainDlg.h"
#include "mail/MailboxSweep.h"
#include "platform/text/Utf8Text.h"
#include "res/ResourceIds.h"

namespace {
constexpr char kServerLine[] = "On Server: ";

// A cut text ends before the character the field's end would split (the
// balloon's texts are UTF-8).
void Copy(char* to, std::size_t size, const CString& text) {
    const CString cut = text::CutToLength(text, size - 1);
    std::memcpy(to, cut.data(), cut.size());
    to[cut.size()] = 0;
}
}  // namespace

void CMainDlg::ShowMailBalloon(const CString& summary) {
    int count = 0;
    CString first;
    for (const CString& line : CMailboxSweep::Lines(summary)) {
        if (line.empty() || line.rfind(kServerLine, 0) == 0) continue;
        if (count++ == 0) first = line.substr(0, line.rfind(" size "));
    }
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = m_hWnd;
    data.uID = ids::kIcon;
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    Copy(data.szInfoTitle, sizeof data.szInfoTitle, "New Emails detected on Server");
    Copy(data.szInfo, sizeof data.szInfo,
         afx::Decimal(count) + (count == 1 ? " message" : " messages") + ", the first from " + first);
    Shell_NotifyIconA(NIM_MODIFY, &data);
}
