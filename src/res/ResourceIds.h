// Resource numbers of the program's dialogs, menus, icon and controls.
#pragma once

namespace ids {

constexpr unsigned kAboutDialog = 100;
constexpr unsigned kMainDialog = 102;
constexpr unsigned kIcon = 128;
constexpr unsigned kMainMenu = 129;
constexpr unsigned kTrayMenu = 131;
constexpr unsigned kNewMailDialog = 133;
constexpr unsigned kCheckMailDialog = 135;

// Main window controls.
constexpr int kLog = 1000;
constexpr int kStart = 1001;
constexpr int kStop = 1002;
constexpr int kNext = 1003;
constexpr int kTopRule = 1004;
constexpr int kButtonRule = 1005;
constexpr int kElapsed = 1017;
constexpr int kMailSummary = 1041;
constexpr int kMailFailures = 1043;  // the background check's failed mailboxes
constexpr int kEvent = 1049;
constexpr int kEventCommand = 1050;
constexpr int kDialCommand = 1052;

// Commands.
constexpr unsigned kCmdConnect = 32771;
constexpr unsigned kCmdExit = 32772;
constexpr unsigned kCmdConfiguration = 32773;
constexpr unsigned kCmdContents = 32776;
constexpr unsigned kCmdAbout = 32777;
constexpr unsigned kCmdCheckNow = 32779;
constexpr unsigned kCmdEnableCheck = 32781;
constexpr unsigned kCmdDisconnectExit = 32786;
constexpr unsigned kCmdKeepIcq = 32787;
constexpr unsigned kCmdKeepOnline = 32788;

// The new-mail notice (133) and the check-now dialog (135).
constexpr int kMailText = 1027;
constexpr int kMailCount = 1028;
constexpr int kCheckSummary = 1029;
constexpr int kNoticeWarning = 1048;
constexpr int kCheckStatus = 1060;

}  // namespace ids
