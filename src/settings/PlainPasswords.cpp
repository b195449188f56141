/*
 * Reads the lone password value and then the numbered server list, and writes back in place just
 * the values whose password tests as plain and can be protected, with one flag recording whether
 * either step rewrote something.
 */
#include "settings/PlainPasswords.h"

#include "platform/protect/KeyFile.h"
#include "settings/ListWriter.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"
#include "settings/SettingsKeys.h"

void ProtectPlainPasswords() {
    using namespace settings;
    // The user did not ask for this: a refused key is told of when a
    // password is used, not here.
    protect::CQuietKeyProblems quiet;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    CString stored = reg.ReadString(kPassword);
    CString sealed;
    bool rewritten = false;
    if (IsPlainPassword(stored) && ProtectPassword(stored, &sealed)) {
        reg.WriteString(kPassword, sealed);
        rewritten = true;
    }
    const std::vector<CString> list = ReadList(reg, kServerStem, kServerLimit);
    for (int position = 1; position <= static_cast<int>(list.size()); ++position) {
        CServerEntry entry = CServerEntry::Split(list[position - 1]);
        if (IsPlainPassword(entry.password) && entry.ToStored(&sealed)) {
            // The list counts from 0 but value names from 1, so list[0] goes back to server1.
            reg.WriteString(ListValueName(kServerStem, position).c_str(), sealed);
            rewritten = true;
        }
    }
    // Runs once, after both steps have done their writes.
    if (rewritten) ForgetPlainCopies();
}
