#include "settings/PlainPasswords.h"

#include "platform/protect/KeyFile.h"
#include "platform/reg/RegApi.h"
#include "settings/ListWriter.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"
#include "settings/SettingsKeys.h"

namespace {
bool Plain(const CString& stored) {
    return !stored.empty() && stored.rfind(kPasswordMarker, 0) != 0;
}
}  // namespace

void ProtectPlainPasswords() {
    using namespace settings;
    // The user did not ask for this: a refused key is told of when a
    // password is used, not here.
    protect::CQuietKeyProblems quiet;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    CString stored = reg.ReadString(kPassword);
    CString sealed;
    bool rewritten = false;
    if (Plain(stored) && ProtectPassword(stored, &sealed)) {
        reg.WriteString(kPassword, sealed);
        rewritten = true;
    }
    for (int position = 1; position <= kServerLimit; ++position) {
        CString name = ListValueName(kServerStem, position);
        CString line = reg.ReadString(name.c_str());
        if (line.empty()) break;
        CServerEntry entry = CServerEntry::Split(line);
        if (Plain(entry.password) && entry.ToStored(&sealed)) {
            reg.WriteString(name.c_str(), sealed);
            rewritten = true;
        }
    }
    // The copy kept from before the last of these writes still holds a
    // password in the clear.
    if (rewritten) reg::RenewBackup();
}
