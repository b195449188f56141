// Resource numbers of the program's dialogs, menus, icon and controls.
#pragma once

namespace ids {

// Dialogs, menus and the icon draw on one run of numbers without repeats. The page numbers are
// also used to form help topic numbers in ConfigHelp.cpp.
constexpr unsigned kAboutDialog = 100;
constexpr unsigned kMainDialog = 102;
// The templates name this icon as the string "128" in their SS_ICON controls, so a new number has
// to be changed there as well.
constexpr unsigned kIcon = 128;
constexpr unsigned kMainMenu = 129;
constexpr unsigned kConfigurationPage = 103;
constexpr unsigned kConnectionPage = 104;
constexpr unsigned kLaunchPage = 105;
constexpr unsigned kNumbersPage = 106;
constexpr unsigned kEmailPage = 132;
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
// The same number as kLimitedTime. A control id has to be unique only within its own dialog, and
// these two are in different windows.
constexpr int kElapsed = 1017;
constexpr int kMailSummary = 1041;
constexpr int kMailFailures = 1043;  // the background check's failed mailboxes
// This and the next two ids recur on the configuration pages as kLaunchPath, kAddServer and
// kNewServer, so an id means something only together with its window.
constexpr int kEvent = 1049;
constexpr int kEventCommand = 1050;
constexpr int kDialCommand = 1052;

// Configuration pages' controls.
constexpr int kSuper1 = 1007;
constexpr int kSuper2 = 1008;
constexpr int kSuper3 = 1009;
constexpr int kRetry = 1010;
constexpr int kAfter = 1011;
constexpr int kMinimizeStart = 1012;
constexpr int kExitWhenConnected = 1013;
constexpr int kAutoStartDial = 1014;
constexpr int kDelay = 1015;
constexpr int kDelaySpin = 1016;
constexpr int kLimitedTime = 1017;
constexpr int kLimitedTimeSpin = 1018;
constexpr int kAvailableConnections = 1019;
constexpr int kConnection = 1020;
constexpr int kDefaultConnection = 1021;
constexpr int kNormal = 1022;
constexpr int kDeleteServer = 1024;
constexpr int kHiddenServers = 1025;
constexpr int kSchedule = 1026;
constexpr int kAlwaysOnTop = 1036;
constexpr int kImport = 1037;
constexpr int kExport = 1038;
constexpr int kPrefix = 1039;
constexpr int kKeepOnline = 1042;
constexpr int kServers = 1045;
constexpr int kAddNew = 1046;
constexpr int kKeepIcqAlive = 1047;
constexpr int kLaunchList = 1048;
constexpr int kLaunchPath = 1049;
constexpr int kAddServer = 1050;
constexpr int kUserName = 1051;  // the Launch page's Remove button has this id too
// Shares 1051 with kUserName, so code and help text must tell the two apart by page.
constexpr int kRemove = 1051;
constexpr int kNewServer = 1052;
constexpr int kUpdateServer = 1053;
constexpr int kServerName = 1054;
constexpr int kLoginName = 1055;
constexpr int kPassword = 1056;  // on the Connection and the Email page
constexpr int kInterval = 1057;
constexpr int kShortInterval = 1058;
constexpr int kCheckEmail = 1059;

// Commands.
constexpr unsigned kCmdConnect = 32771;
// Command ids sit far above the control ids because both arrive in WM_COMMAND. They must stay
// within 65535, as the message carries the id in 16 bits. Menu items and some hidden main window
// buttons use the same command id.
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
// Equal to kLaunchList, which is on another dialog, so the two do not meet.
constexpr int kNoticeWarning = 1048;
constexpr int kCheckStatus = 1060;

}  // namespace ids
