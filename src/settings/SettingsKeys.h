// The settings layout: every key and value name the program reads or writes,
// in one table. Value names are matched without regard to case, and three
// values are written under another spelling than the one they are read
// under; both spellings are kept here, each named after its use, because
// stored settings of existing users carry them.
#pragma once

namespace settings {

// Keys, all under HKEY_CURRENT_USER.
inline constexpr char kSettingsKey[] = "Software\\Kelvane Software\\QuorLine";
inline constexpr char kNumbersKey[] = "Software\\Kelvane Software\\QuorLine\\Numbers";
inline constexpr char kRemoteAccessKey[] = "RemoteAccess";                          // read only
inline constexpr char kOldConfigKey[] = "Software\\Vadrix\\QuorLine2.0\\Config";    // read once
inline constexpr char kOldNumbersKey[] = "Software\\Vadrix\\QuorLine2.0\\Numbers";  // read once

// The layout version stored in kVersion once the migration check has run.
inline constexpr char kLayoutVersion[] = "3.01";

// Settings key values.
inline constexpr char kVersion[] = "version";
inline constexpr char kConnection[] = "connection";
inline constexpr char kUserName[] = "UserName";
inline constexpr char kPassword[] = "Password";  // protected, see Passwords.h
inline constexpr char kLimitedTime[] = "LimitedTime";
inline constexpr char kLimitedTimeAtStartUp[] = "LImitedTime";  // the start-up default writes this
inline constexpr int kDefaultLimitedTime = 60;                  // seconds, where none is stored
inline constexpr char kDelay[] = "delay";
inline constexpr char kExitWhenConnected[] = "ExitWhenConnected";
inline constexpr char kAutoStartDial[] = "AutoStartDial";
inline constexpr char kMinimizeStart[] = "MinimizeStart";
inline constexpr char kAlwaysOnTop[] = "Always on top";
inline constexpr char kKeepOnline[] = "KeepOnline";
inline constexpr char kKeepIcqAlive[] = "KeepICQAlive";
inline constexpr char kKeepIcqAliveFromMenu[] = "KeepIcqAlive";  // the menu command writes this
inline constexpr char kCheckEmail[] = "check email";
inline constexpr char kShortInterval[] = "shortInterval";
inline constexpr char kSchedule[] = "schedule";
inline constexpr char kInterval[] = "interval";
inline constexpr char kNormalLeft[] = "NormalLeft";
inline constexpr char kNormalTop[] = "NormalTop";
inline constexpr char kNormalRight[] = "NormalRight";
inline constexpr char kNormalBottom[] = "NormalBottom";
inline constexpr char kShowCmd[] = "ShowCmd";
inline constexpr char kFlags[] = "flags";      // written on exit and by the migration
inline constexpr char kFlagsRead[] = "Flags";  // the placement reads this

// Lists: the stem followed by the position in decimal, from 1 to the limit.
inline constexpr char kLaunchStem[] = "launch";
inline constexpr int kLaunchLimit = 17;
inline constexpr char kServerStem[] = "server";
inline constexpr int kServerLimit = 256;

// Numbers key values.
inline constexpr char kNormal[] = "normal";
inline constexpr char kPrefix[] = "prefix";
inline constexpr const char* kSuper[3] = {"super1", "super2", "super3"};
inline constexpr char kRetry[] = "retry";
inline constexpr char kAfter[] = "after";

// RemoteAccess key value: the entry Dial-Up Networking itself treats as default.
inline constexpr char kDefault[] = "Default";

}  // namespace settings
