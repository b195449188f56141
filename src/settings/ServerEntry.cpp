#include "settings/ServerEntry.h"

#include "settings/ListWriter.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {

// The text before the first blank of rest, which keeps what follows it; with
// no blank the field is empty and rest stays whole.
CString TakeField(CString& rest) {
    size_t blank = rest.find(' ');
    if (blank == CString::npos) return CString();
    CString field = rest.substr(0, blank);
    rest.erase(0, blank + 1);
    return field;
}

}  // namespace

CServerEntry CServerEntry::Split(const CString& text) {
    CServerEntry entry;
    CString rest = text;
    entry.server = TakeField(rest);
    entry.login = TakeField(rest);
    entry.password = std::move(rest);
    return entry;
}

CString CServerEntry::Join() const {
    return server + ' ' + login + ' ' + password;
}

CServerEntry CServerEntry::FromStored(const CString& stored) {
    CServerEntry entry = Split(stored);
    CString plain;
    entry.unopened = !OpenPassword(entry.password, &plain);
    entry.password.swap(plain);
    WipePassword(plain);
    return entry;
}

BOOL CServerEntry::ToStored(CString* stored) const {
    CServerEntry sealed = *this;
    if (!ProtectPassword(password, &sealed.password)) return FALSE;
    *stored = sealed.Join();
    return TRUE;
}

std::vector<CServerEntry> ReadServerList(CRegistry& reg) {
    const std::vector<CString> list = ReadList(reg, settings::kServerStem, settings::kServerLimit);
    // Room for all at once: a vector that grows leaves opened passwords in
    // the storage it gives up.
    std::vector<CServerEntry> entries;
    entries.reserve(list.size());
    for (const CString& stored : list) entries.push_back(CServerEntry::FromStored(stored));
    return entries;
}

int WriteServerList(CRegistry& reg, const std::vector<CString>& lines) {
    // Every password is protected before anything is changed, so a key that
    // cannot be used leaves the stored list whole rather than half cleared.
    const std::vector<CString> before = ReadList(reg, settings::kServerStem, settings::kServerLimit);
    bool plainBefore = false;
    for (const CString& line : before) plainBefore |= IsPlainPassword(CServerEntry::Split(line).password);
    std::vector<CString> stored;
    for (const CString& line : lines) {
        if (line.empty() || static_cast<int>(stored.size()) == settings::kServerLimit) break;
        // An account stored protected as it is keeps its stored form:
        // protecting its password again would change every entry at every
        // apply. A plain one of an earlier version is stored protected now.
        CServerEntry entry = CServerEntry::Split(line);
        const size_t at = stored.size();
        if (at < before.size() && IsProtectedPassword(CServerEntry::Split(before[at]).password)) {
            CServerEntry current = CServerEntry::FromStored(before[at]);
            const bool same = current == entry;
            WipePassword(current.password);
            if (same) {
                stored.push_back(before[at]);
                continue;
            }
        }
        CString text;
        if (!entry.ToStored(&text)) {
            reg.ReportCannotSet(ListValueName(settings::kServerStem, int(at) + 1).c_str());
            return 0;
        }
        stored.push_back(std::move(text));
    }
    const int written = WriteList(reg, settings::kServerStem, settings::kServerLimit, stored);
    if (plainBefore) ForgetPlainCopies();
    return written;
}
