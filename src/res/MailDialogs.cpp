#include "res/MailDialogs.h"

#include "res/ResourceIds.h"

namespace res {
namespace {
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kHidden = WS_CHILD;
// Both are centred on the screen.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
}  // namespace

DialogTemplate NewMailDialog() {
    return {
        ids::kNewMailDialog,
        "Quorline New Email Notify",
        237,
        143,
        "MS Sans Serif",
        8,
        kPopup,
        0,
        0,
        {
            {IDOK, "Button", "OK", 176, 120, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {-1, "Static", "New Emails detected on Server", 25, 9, 100, 8, kChild, ids::kMailText},
            {ids::kMailText, "Edit", "", 10, 22, 217, 83,
             kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL},
            {-1, "Static", "128", 0, 0, 21, 20, kChild | SS_ICON},
            {-1, "Static", "", 0, 138, 237, 1, kChild | SS_ETCHEDHORZ},
            {-1, "Static", "", 0, 136, 237, 1, kChild | SS_ETCHEDHORZ},
            {-1, "Static", "", 0, 140, 237, 1, kChild | SS_ETCHEDHORZ},
            {ids::kNoticeWarning, "Static",
             "QuorLine will disconnect in 30 seconds, click OK to hold connection.", 12, 109, 215, 8, kChild},
            {ids::kMailCount, "Edit", "", 11, 120, 40, 12, kChild | ES_READONLY, 0,
             "Seconds before disconnecting"},
        }};
}

DialogTemplate CheckMailDialog() {
    return {ids::kCheckMailDialog,
            "Quorline Checking Email",
            186,
            97,
            "MS Sans Serif",
            8,
            kPopup,
            0,
            0,
            {
                {IDOK, "Button", "Cancel", 133, 79, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
                // The worker finds the progress field as the second child.
                {ids::kMailText, "Edit", "", 8, 19, 170, 49,
                 kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL},
                {ids::kCheckStatus, "Static", "Hold on, checking Email ...", 9, 8, 170, 8, kChild,
                 ids::kMailText},
                {-1, "Button", "", 4, 1, 178, 75, kChild | BS_GROUPBOX},
                {-1, "Static", "128", 0, 77, 20, 20, kChild | SS_ICON},
                {-1, "Static", "", 25, 94, 160, 1, kChild | SS_ETCHEDHORZ},
                {-1, "Static", "", 26, 92, 159, 1, kChild | SS_ETCHEDHORZ},
                {ids::kMailCount, "Edit", "", 29, 79, 40, 14, kHidden},
                {ids::kCheckSummary, "Edit", "", 71, 78, 40, 14, kHidden | ES_MULTILINE},
            }};
}

}  // namespace res
