#include "settings/PlainPasswords.h"

#include "platform/protect/KeyFile.h"
#include "platform/win/WinApi.h"
#include "settings/ListWriter.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"
#include "settings/SettingsKeys.h"

namespace {

bool HoldsProtected(CRegistry& reg) {
    for (const CString& stored : StoredPasswords(reg))
        if (IsProtectedPassword(stored)) return true;
    return false;
}

}  // namespace

void TellOfUnopenedPasswords() {
    protect::CQuietKeyProblems quiet;  // one notice, this one
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    int unopened = 0;
    for (const CString& stored : StoredPasswords(reg)) {
        CString plain;
        if (!OpenPassword(stored, &plain)) ++unopened;
        WipePassword(plain);
    }
    if (unopened == 0) return;
    const std::string why = protect::CKeyFile::WhyUnusable();
    const bool one = unopened == 1;
    const CString them = one ? "it" : "them";
    CString text =
        (one ? CString("A stored password cannot") : afx::Decimal(unopened) + " stored passwords cannot") +
        " be opened: the key that protects " + them + ", " + protect::CKeyFile::Path() + ", " +
        (why.empty() ? "does not open " + them + " (the key was replaced, or " +
                           (one ? "it was" : "they were") + " stored under another key)"
                     : CString(why)) +
        ".\r\nThe mail accounts and the dial-up connection that need " + them +
        " are not used until you enter " + (one ? "the password" : "the passwords") +
        " again in Configuration; the stored " + (one ? "value is" : "values are") + " kept as " +
        (one ? "it is." : "they are.");
    if (why == "is missing") text += " No new key is made until then.";
    MessageBoxA(nullptr, text.c_str(), "QuorLine", MB_ICONEXCLAMATION);
    protect::CKeyFile::Told();
}

void ProtectPlainPasswords() {
    using namespace settings;
    // The user did not ask for this: a refused key is told of when a
    // password is used, not here.
    protect::CQuietKeyProblems quiet;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    if (HoldsProtected(reg) && !protect::CKeyFile::WhyUnusable().empty()) return;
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
            reg.WriteString(ListValueName(kServerStem, position).c_str(), sealed);
            rewritten = true;
        }
    }
    if (rewritten) ForgetPlainCopies();
}
