// The one-time migration of version-2.0 settings, run at the main window's
// start-up before anything else reads the settings.
#include "app/MainDlg.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {
using namespace settings;

struct CopiedValue {
    const char* oldKey;
    const char* newKey;
    const char* name;
    bool number;
};

// In the order they are copied; nothing else of the old layout is used.
constexpr CopiedValue kCopied[] = {
    {kOldConfigKey, kSettingsKey, kConnection, false},
    {kOldConfigKey, kSettingsKey, "launch1", false},
    {kOldConfigKey, kSettingsKey, "launch2", false},
    {kOldConfigKey, kSettingsKey, "launch3", false},
    {kOldConfigKey, kSettingsKey, kAlwaysOnTop, true},
    {kOldConfigKey, kSettingsKey, kAutoStartDial, true},
    {kOldConfigKey, kSettingsKey, kDelay, true},
    {kOldConfigKey, kSettingsKey, kExitWhenConnected, true},
    {kOldConfigKey, kSettingsKey, kFlags, true},
    {kOldConfigKey, kSettingsKey, kLimitedTime, true},
    {kOldConfigKey, kSettingsKey, kMinimizeStart, true},
    {kOldConfigKey, kSettingsKey, kNormalBottom, true},
    {kOldConfigKey, kSettingsKey, kNormalLeft, true},
    {kOldConfigKey, kSettingsKey, kNormalRight, true},
    {kOldConfigKey, kSettingsKey, kNormalTop, true},
    {kOldConfigKey, kSettingsKey, kShowCmd, true},
    {kOldNumbersKey, kNumbersKey, kRetry, true},
    {kOldNumbersKey, kNumbersKey, kAfter, false},
    {kOldNumbersKey, kNumbersKey, kNormal, false},
    {kOldNumbersKey, kNumbersKey, kSuper[0], false},
    {kOldNumbersKey, kNumbersKey, kSuper[1], false},
    {kOldNumbersKey, kNumbersKey, kSuper[2], false},
};
}  // namespace

BOOL CMainDlg::MigrateSettings(const CString& version) {
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    if (reg.ReadString(kVersion) == version) return TRUE;
    // From here on this runs never again for the user, whatever follows.
    reg.WriteString(kVersion, version);
    if (reg.ReadString(kConnection, kOldConfigKey, HKEY_CURRENT_USER).empty()) {
        // Nothing to take over: the user sets the program up in the sheet.
        PostMessage(WM_COMMAND, ids::kCmdConfiguration, 0);
        return FALSE;
    }
    for (const auto& v : kCopied) {
        if (v.number)
            reg.WriteNumber(v.name, reg.ReadNumber(v.name, v.oldKey, HKEY_CURRENT_USER), v.newKey);
        else
            reg.WriteString(v.name, reg.ReadString(v.name, v.oldKey, HKEY_CURRENT_USER), v.newKey);
    }
    return TRUE;
}
