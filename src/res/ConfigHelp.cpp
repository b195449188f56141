// Context help of the configuration pages: one pop-up per control (its id
// plus the pop-up base) and one topic per page for the sheet's Help button.
#include "config/SettingsPage.h"
#include "platform/afx/PropertySheet.h"
#include "res/ConfigResources.h"
#include "res/ResourceIds.h"

namespace res {
namespace {

// Taken from the class that owns the number, not copied, so topics built here agree with what the
// settings pages use.
constexpr DWORD kControlBase = CSettingsPage::kHelpPopupBase;
// A separate base for whole-page topics. Page ids run from 103 to 132 and control ids in the table
// below from 1007 to 1059, so the two sets of sums may not meet once both bases are added; check
// that before changing either base or adding an id.
constexpr DWORD kPageBase = CPropertySheet::kPageHelpBase;

// One row of help before its base is added. Both tables use this type, so a single loop shape in
// ConfigHelpTopics serves controls and pages alike.
struct Text {
    // The bare id from ResourceIds.h, without any base. It is int because the control ids are int;
    // the page ids are unsigned, which is why kPages casts them.
    int id;
    // Points at a string literal, so the text lives as long as the program and nobody frees it.
    const char* text;
};

// Each id may appear once only, because ConfigHelpTopics does not look for duplicates and would
// produce two topics with the same number. A control that shares its id with one on another page
// therefore shares its text too: 1051 is the user name on one page and Remove on another, so the
// kUserName row explains both and kRemove has no row. The kPassword row covers two pages in the
// same way. Limits quoted in the texts, such as 17 programs or 1 to 180 minutes, are plain words
// here; changing a limit in the program means editing the sentence as well.
constexpr Text kControls[] = {
    // Numbers
    {ids::kNormal,
     "The normal phone numbers, one per line, dialled in this order. Blank lines are skipped; the prefix is "
     "put "
     "in front of each."},
    {ids::kPrefix,
     "Dialled before every number, for example 0 for an outside line. Leave it empty if you need none."},
    {ids::kImport,
     "Reads phone numbers from a text file into the normal numbers, replacing those shown. Numbers may be on "
     "lines of their own or separated by spaces."},
    {ids::kExport,
     "Writes the normal numbers and then the super numbers to a text file, one number per line."},
    {ids::kSuper1,
     "A super number: a number that works well, tried again after a run of failed normal numbers."},
    {ids::kSuper2, "The second super number."},
    {ids::kSuper3, "The third super number."},
    {ids::kRetry,
     "When ticked, the super numbers are dialled again each time the count of failed numbers on the "
     "right is reached."},
    {ids::kAfter, "How many other numbers must fail before the super numbers are tried again."},
    // Configuration
    {ids::kAutoStartDial, "Start dialling as soon as QuorLine starts."},
    {ids::kMinimizeStart, "Start with the main window minimised. Takes effect at the next start."},
    {ids::kAlwaysOnTop, "Keep the main window above other windows. Takes effect at the next start."},
    {ids::kExitWhenConnected, "Close QuorLine once the connection is made (the connection stays up)."},
    {ids::kDelay, "Seconds to wait after a failed call before the next number is dialled."},
    {ids::kDelaySpin, "Steps the redial delay up or down by one second."},
    {ids::kLimitedTime,
     "Seconds a call may take to connect; a call still not connected by then is cancelled."},
    {ids::kLimitedTimeSpin, "Steps the call time limit up or down by one second."},
    {ids::kKeepIcqAlive,
     "Keep the ICQ client signed on while the line is up. Ticking it also ticks Auto Reconnect."},
    {ids::kKeepOnline, "Dial again by itself when the connection drops."},
    // Connection
    {ids::kConnection,
     "The Dial-Up Networking entry QuorLine dials. Type its name, or double-click one of the names below."},
    {ids::kDefaultConnection,
     "The entry Dial-Up Networking treats as its default. Double-click it to use it for QuorLine."},
    {ids::kAvailableConnections,
     "Every entry of the phonebook. Double-click a line to use that entry for QuorLine."},
    {ids::kUserName,
     "Connection page: the user name for logging on to the dial-up server. Launch page: Remove takes the "
     "program with the focus out of the list."},
    {ids::kPassword,
     "The password for the dial-up login (Connection page) or for the selected mail account (Email page). It "
     "is stored protected, never as plain text."},
    // Launch
    {ids::kLaunchPath,
     "The full path of a program to start once connected. Click Add New to add it to the list."},
    {ids::kAddNew,
     "Adds the path typed above to the list; with the box empty, lets you browse for a program."},
    {ids::kLaunchList, "The programs started, in this order, once the connection is made (at most 17)."},
    // Email
    {ids::kServerName,
     "The POP3 server of the mail account, for example pop.example.com, optionally with :port. A bare name "
     "switches to encryption (STLS) when the server offers it. pop3s://host uses TLS from the start (port "
     "995 "
     "unless given); pop3+stls://host requires STLS and sends nothing to a server without it; pop3://host "
     "is plain, never encrypted, for a server whose certificate cannot be verified. Certificates are always "
     "verified."},
    {ids::kLoginName, "The login name of the mail account."},
    {ids::kNewServer, "Empties the three boxes above so that a new account can be typed in."},
    {ids::kAddServer, "Adds the account typed above to the end of the list."},
    {ids::kUpdateServer,
     "Replaces the selected account by what is typed above; the account moves to the end."},
    {ids::kDeleteServer, "Removes the selected account from the list."},
    {ids::kServers,
     "The mail accounts checked, in this order (at most 256). Select one to see or change it."},
    {ids::kCheckEmail, "Check the mailboxes every so many minutes while you are online."},
    {ids::kShortInterval, "Minutes between mail checks while online, from 1 to 180."},
    {ids::kSchedule, "When offline, dial, check the mailboxes and hang up again at a fixed interval."},
    {ids::kInterval, "Minutes between the offline checks, from 1 to 6000."},
};

// Keyed by the page's dialog number, not by its position in the sheet, so reordering these rows
// changes no topic number. A new page needs a row here to get a topic for the Help button.
constexpr Text kPages[] = {
    {static_cast<int>(ids::kNumbersPage),
     "Numbers: the phone numbers QuorLine dials, a prefix, and up to three super numbers that are tried "
     "again "
     "after a run of failures. Import and Export read and write the numbers as a text file."},
    {static_cast<int>(ids::kConfigurationPage),
     "Configuration: what happens at start and once connected, the redial delay, the call time limit, and "
     "keeping the line and the ICQ client online."},
    {static_cast<int>(ids::kConnectionPage),
     "Connection: the Dial-Up Networking entry to dial, with the user name and password for it."},
    {static_cast<int>(ids::kLaunchPage), "Launch: the programs started once the connection is made."},
    {static_cast<int>(ids::kEmailPage),
     "Email: the mail accounts to check, and when: every so many minutes online, or on a schedule that "
     "dials, "
     "checks and hangs up."},
};

}  // namespace

// Flattens both tables into one list, controls first and pages after them, with the final topic
// numbers already worked out. RegisterProgramResources calls this once while it builds the
// catalog.
std::vector<HelpTopic> ConfigHelpTopics() {
    std::vector<HelpTopic> topics;
    // The id is made a DWORD before the addition so that the sum is unsigned throughout. The
    // normal numbers box, for example, has id 1022 and gets topic kControlBase + 1022.
    for (const auto& t : kControls) topics.push_back({kControlBase + static_cast<DWORD>(t.id), t.text});
    // The same sum on the other base: the Email page, dialog 132, becomes topic kPageBase + 132.
    for (const auto& t : kPages) topics.push_back({kPageBase + static_cast<DWORD>(t.id), t.text});
    return topics;
}

}  // namespace res
