#include "res/Resources.h"

#include "platform/win/Template.h"
#include "res/ConfigResources.h"
#include "res/MailDialogs.h"
#include "res/ResourceIds.h"

namespace res {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kHidden = WS_CHILD;

DialogTemplate MainDialog() {
    return {
        ids::kMainDialog,
        "QuorLine V3.01",
        248,
        142,
        "MS Sans Serif",
        8,
        WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
        WS_EX_APPWINDOW,
        ids::kMainMenu,
        {
            {ids::kStart, "Button", "Start", 5, 5, 41, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {ids::kStop, "Button", "Stop", 49, 5, 41, 14, kChild | WS_TABSTOP | WS_DISABLED},
            {ids::kNext, "Button", "Next", 93, 5, 41, 14, kChild | WS_TABSTOP | WS_DISABLED},
            {ids::kTopRule, "Static", "", 0, 0, 179, 1, kChild | SS_ETCHEDHORZ},
            {ids::kButtonRule, "Static", "", 0, 22, 177, 1, kChild | SS_ETCHEDHORZ},
            {-1, "Static", "Status", 6, 26, 24, 8, kChild, ids::kLog},
            {ids::kElapsed, "Edit", "", 34, 26, 21, 12, kChild | ES_READONLY, 0, "Call time"},
            {ids::kLog, "Edit", "", 6, 39, 183, 58,
             kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL},
            {static_cast<int>(ids::kCmdEnableCheck), "Button", "Check Email", 198, 115, 50, 14, kHidden},
            {static_cast<int>(ids::kCmdDisconnectExit), "Button", "Disconnect", 147, 115, 50, 14, kHidden},
            {static_cast<int>(ids::kCmdCheckNow), "Button", "Check Now", 97, 115, 50, 14, kHidden},
            {static_cast<int>(ids::kCmdKeepIcq), "Button", "Keep ICQ", 47, 115, 50, 14, kHidden},
            {static_cast<int>(ids::kCmdKeepOnline), "Button", "Keep Online", 198, 100, 50, 14, kHidden},
            {ids::kMailSummary, "Edit", "", 6, 99, 40, 35, kHidden | ES_MULTILINE},
            {ids::kMailFailures, "Edit", "", 6, 99, 40, 35, kHidden | ES_MULTILINE},
            {ids::kEvent, "Edit", "", 204, 38, 40, 14, kHidden},
            {ids::kEventCommand, "Button", "Event", 147, 100, 50, 14, kHidden},
            {ids::kDialCommand, "Button", "Dial", 97, 100, 50, 14, kHidden},
        }};
}

// The style includes WS_VISIBLE, unlike the mail dialogs. Its texts all have id -1, so OK is the
// only control that can be addressed by id.
DialogTemplate AboutDialog() {
    return {
        ids::kAboutDialog,
        "About Quorline",
        228,
        74,
        "MS Sans Serif",
        8,
        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
        0,
        0,
        {
            {-1, "Static", "128", 14, 15, 20, 20, kChild | SS_ICON},
            {-1, "Static", "QuorLine Version 3.10", 52, 11, 170, 8, kChild},
            {-1, "Static", "Dials the Internet, keeps the line and checks mail.", 52, 23, 170, 8, kChild},
            {-1, "Static", "Made by the QuorLine developers.", 52, 35, 170, 8, kChild},
            {-1, "Static", "Questions and fixes: see the README that came with it.", 52, 47, 115, 16, kChild},
            {IDOK, "Button", "OK", 171, 53, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
        }};
}

// Top-level entries have id 0 because they only open a list and send no command. LoadSettings sets
// its check marks by command id on the window's menu, so the check, connection and ICQ items must
// keep their ids, while their position and wording are free to change.
MenuTemplate MainMenu() {
    return {ids::kMainMenu,
            {
                {0,
                 "&Connect",
                 {{ids::kCmdConnect, "&Connect", {}},
                  {ids::kCmdDisconnectExit, "&Disconnect and Exit", {}},
                  {0, "", {}},
                  {ids::kCmdCheckNow, "Check &Email Now", {}},
                  {0, "", {}},
                  {ids::kCmdExit, "&Exit", {}}}},
                {0,
                 "&Settings",
                 {{ids::kCmdEnableCheck, "&Enable Check Email", {}},
                  {ids::kCmdKeepOnline, "Keep &Connection", {}},
                  {ids::kCmdKeepIcq, "&Keep ICQ Online", {}},
                  {0, "", {}},
                  {ids::kCmdConfiguration, "&Configuration", {}}}},
                {0, "&Help", {{ids::kCmdContents, "&Contents", {}}, {ids::kCmdAbout, "&About", {}}}},
            }};
}

// Repeats commands of the main menu under the same ids, so one handler can serve both. The items
// lie one level down, under a single entry, and a caller has to go to that submenu to reach them.
MenuTemplate TrayMenu() {
    return {ids::kTrayMenu,
            {
                {0,
                 "Tray",
                 {{ids::kCmdCheckNow, "Check &Email Now", {}},
                  {ids::kCmdEnableCheck, "&Enable Check Email", {}},
                  {ids::kCmdKeepOnline, "Keep &Connection", {}},
                  {ids::kCmdKeepIcq, "&Keep ICQ Online", {}},
                  {0, "", {}},
                  {ids::kCmdConnect, "&Connect", {}},
                  {ids::kCmdDisconnectExit, "&Disconnect and Exit", {}},
                  {ids::kCmdConfiguration, "C&onfiguration", {}},
                  {0, "", {}},
                  {ids::kCmdExit, "Clo&se Quorline", {}}}},
            }};
}

// A literal with static storage, so the pointer placed in the catalog stays valid. A blank line
// separates the introduction from the instructions.
const char* kHelpIndex =
    "QuorLine dials your Internet connection through a plan of phone numbers, keeps it up, and checks your "
    "mailboxes.\n\n"
    "Start dials, Stop hangs up, Next gives up the current number and tries the next one.\n"
    "The tray icon brings the window back (double-click) and offers the menu (right button).\n"
    "Settings: Settings > Configuration.";

}  // namespace

// Calling this again does no harm: the catalog is built once and the same pointer is handed over
// each time.
void RegisterProgramResources() {
    // Static because SetCatalog receives the address; a plain local would leave the layer with a
    // dangling pointer after the return. The lambda lets the catalog be filled step by step and
    // still be const afterwards.
    static const Catalog catalog = [] {
        // The values follow the member order of Catalog: dialogs, menus, help topics, index.
        Catalog c{{MainDialog(), AboutDialog(), NewMailDialog(), CheckMailDialog()},
                  {MainMenu(), TrayMenu()},
                  ConfigHelpTopics(),
                  kHelpIndex};
        // The page templates come as a vector, which the braces above cannot splice in, so they
        // are appended. The returned vector is a temporary that lives until the loop ends, so its
        // elements can be moved out instead of copied.
        for (auto& page : ConfigPageTemplates()) c.dialogs.push_back(std::move(page));
        return c;
    }();
    SetCatalog(&catalog);
}

}  // namespace res
