// The five pages of the configuration sheet (dialog units; template order is
// tab order).
#include "res/ConfigResources.h"
#include "res/ResourceIds.h"

namespace res {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Without WS_VISIBLE, unlike kChild: the template alone does not show a page, so the pages of the
// sheet do not all appear at once.
constexpr DWORD kPage = WS_CHILD | WS_CAPTION;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// ES_NUMBER only filters typing. The field can still be empty, so code that reads it has to handle
// text that is not a number.
constexpr DWORD kDigits = kEdit | ES_NUMBER;
// There is no UDS_AUTOBUDDY, so a spin control steps nothing until UDM_SETBUDDY gives it its edit.
// It is no tab stop either; the arrow keys work from within the edit.
constexpr DWORD kSpin = kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
constexpr DWORD kFrame = kChild | SS_ETCHEDFRAME;

// captionOf: the control the text names, if any.
ControlTemplate Label(const char* text, int x, int y, int w, int h, int captionOf = 0) {
    return {-1, "Static", text, x, y, w, h, kChild | SS_LEFT, captionOf};
}
ControlTemplate Group(const char* text, int x, int y, int w, int h, int captionOf = 0) {
    return {-1, "Button", text, x, y, w, h, kGroup, captionOf};
}
DialogTemplate Page(UINT id, const char* caption, int w, int h, std::vector<ControlTemplate> controls) {
    return {id, caption, w, h, "MS Sans Serif", 8, kPage, 0, 0, std::move(controls)};
}

DialogTemplate ConfigurationPage() {
    return Page(ids::kConfigurationPage, "Configuration", 187, 194,
                {
                    Group("Start and Exit", 7, 5, 174, 62),
                    Group("Dial details", 8, 71, 174, 63),
                    {ids::kAutoStartDial, "Button", "Auto start dial", 18, 16, 126, 10, kCheck},
                    {ids::kMinimizeStart, "Button", "Minimize start", 18, 27, 121, 10, kCheck},
                    {ids::kExitWhenConnected, "Button", "Exit after connected", 18, 51, 137, 10, kCheck},
                    {ids::kDelay, "Edit", "", 50, 83, 40, 15, kDigits},
                    {ids::kLimitedTime, "Edit", "", 50, 114, 40, 14, kDigits},
                    Label("Delay", 22, 89, 19, 8, ids::kDelay),
                    {ids::kDelaySpin, "msctls_updown32", "Spin1", 90, 83, 13, 16, kSpin},
                    {ids::kLimitedTimeSpin, "msctls_updown32", "Spin2", 90, 113, 14, 15, kSpin},
                    Label("seconds to redial", 107, 90, 54, 8),
                    Label("Cancel the call if not connected in", 21, 102, 108, 8, ids::kLimitedTime),
                    Label("seconds", 108, 117, 28, 8),
                    {ids::kAlwaysOnTop, "Button", "Always on top", 18, 39, 60, 10, kCheck},
                    {ids::kKeepIcqAlive, "Button", "Keep ICQ Online", 17, 150, 69, 10, kCheck},
                    Group("Keep Connected", 9, 137, 173, 46),
                    {ids::kKeepOnline, "Button", "Auto Reconnect if disconnected", 17, 164, 118, 10, kCheck},
                });
}

DialogTemplate ConnectionPage() {
    return Page(
        ids::kConnectionPage, "Connection", 184, 189,
        {
            Label("Connection used by Quorline", 13, 7, 114, 10, ids::kConnection),
            {ids::kConnection, "Edit", "", 13, 16, 148, 14, kEdit},
            {ids::kDefaultConnection, "Edit", "", 13, 46, 147, 14, kEdit},
            Label("Dial-Up Networking default connection", 13, 37, 152, 10, ids::kDefaultConnection),
            Label("Available connections", 13, 66, 89, 10, ids::kAvailableConnections),
            {ids::kAvailableConnections, "Edit", "", 13, 77, 147, 47,
             kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
            {-1, "Static", "", 6, 3, 164, 127, kFrame},
            {-1, "Static", "", 5, 135, 166, 42, kFrame},
            Label("UserName:", 16, 146, 36, 8, ids::kUserName),
            Label("Password:", 18, 160, 34, 8, ids::kPassword),
            {ids::kUserName, "Edit", "", 62, 143, 98, 12, kEdit},
            {ids::kPassword, "Edit", "", 62, 159, 98, 12, kEdit | ES_PASSWORD},
        });
}

DialogTemplate LaunchPage() {
    return Page(ids::kLaunchPage, "Launch", 186, 185,
                {
                    Label("Enter path name or click Add New to browse", 19, 11, 142, 8, ids::kLaunchPath),
                    {ids::kLaunchPath, "Edit", "", 18, 23, 152, 12, kEdit},
                    {ids::kAddNew, "Button", "Add New", 18, 37, 50, 14, kPush},
                    Label("Programs to be launched", 19, 59, 80, 8, ids::kLaunchList),
                    {ids::kLaunchList, "ListBox", "", 19, 69, 148, 83,
                     kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_MULTIPLESEL},
                    {ids::kRemove, "Button", "Remove", 121, 155, 50, 14, kPush},
                });
}

DialogTemplate NumbersPage() {
    return Page(
        ids::kNumbersPage, "Numbers", 188, 194,
        {
            Group("Normal Numbers", 8, 7, 168, 91, ids::kNormal),
            Group("Super Numbers", 6, 101, 170, 85),
            Label("1", 20, 116, 8, 8, ids::kSuper1),
            Label("2", 20, 130, 8, 8, ids::kSuper2),
            Label("3", 20, 142, 8, 8, ids::kSuper3),
            {ids::kSuper1, "Edit", "", 34, 114, 110, 12, kEdit},
            {ids::kSuper2, "Edit", "", 34, 126, 110, 12, kEdit},
            {ids::kSuper3, "Edit", "", 34, 138, 110, 12, kEdit},
            {ids::kRetry, "Button", "Retry these numbers after", 18, 158, 101, 10, kCheck, ids::kAfter},
            {ids::kAfter, "Edit", "", 122, 157, 38, 12, kDigits},
            Label("other numbers failed", 30, 170, 85, 8),
            {ids::kNormal, "Edit", "", 22, 21, 110, 49,
             kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                 ES_WANTRETURN},
            {ids::kImport, "Button", "Import", 94, 78, 38, 13, kPush},
            {ids::kExport, "Button", "Export", 132, 78, 38, 13, kPush},
            Label("Prefix", 22, 81, 18, 8, ids::kPrefix),
            {ids::kPrefix, "Edit", "", 44, 79, 40, 12, kEdit},
        });
}

DialogTemplate EmailPage() {
    return Page(
        ids::kEmailPage, "Email", 190, 191,
        {
            Label("Server Name", 8, 21, 42, 8, ids::kServerName),
            Label("Login Name", 8, 34, 39, 8, ids::kLoginName),
            Label("Password", 8, 47, 32, 8, ids::kPassword),
            {ids::kServerName, "Edit", "", 55, 19, 115, 12, kEdit},
            {ids::kLoginName, "Edit", "", 55, 33, 115, 12, kEdit},
            {ids::kPassword, "Edit", "", 55, 47, 115, 12, kEdit | ES_PASSWORD},
            {ids::kNewServer, "Button", "New", 8, 64, 38, 12, kPush},
            {ids::kAddServer, "Button", "Add", 49, 64, 38, 12, kPush},
            {ids::kUpdateServer, "Button", "Update", 90, 64, 38, 12, kPush},
            {ids::kDeleteServer, "Button", "Delete", 132, 64, 38, 12, kPush},
            {ids::kServers, "ListBox", "", 8, 80, 168, 60,
             kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
             "Mail accounts"},
            {ids::kHiddenServers, "ListBox", "", 12, 82, 48, 40, WS_CHILD | WS_BORDER},
            Group("Schedule", 7, 146, 169, 44),
            {ids::kSchedule, "Button", "Enable Schedual Online for Checking Email", 13, 156, 153, 10, kCheck},
            Label("Connect and Check every", 11, 169, 84, 8, ids::kInterval),
            {ids::kInterval, "Edit", "", 96, 167, 20, 12, kDigits},
            Label("minutes,", 119, 169, 27, 8),
            {ids::kShortInterval, "Edit", "", 94, 4, 19, 12, kDigits},
            {ids::kCheckEmail, "Button", "Checking Email every ", 8, 6, 83, 10, kCheck, ids::kShortInterval},
            Label("minutes", 119, 7, 25, 8),
            Label("then disconnect.", 120, 178, 54, 8),
        });
}

}  // namespace

// Builds fresh templates on each call, and the caller owns them. Their order differs from that of
// the functions above, with Numbers first, so code that picks a page by index depends on this
// line.
std::vector<DialogTemplate> ConfigPageTemplates() {
    return {NumbersPage(), ConfigurationPage(), ConnectionPage(), LaunchPage(), EmailPage()};
}

}  // namespace res
