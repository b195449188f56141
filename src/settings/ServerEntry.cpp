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
    entry.password = UnprotectPassword(entry.password);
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
    std::vector<CString> stored;
    for (const CString& line : lines) {
        if (line.empty() || static_cast<int>(stored.size()) == settings::kServerLimit) break;
        CString text;
        // An account stored protected as it is keeps its stored form:
        // protecting its password again would change every entry at every
        // apply. A plain one of an earlier version is stored protected now.
        CServerEntry entry = CServerEntry::Split(line);
        CString current =
            reg.ReadString(ListValueName(settings::kServerStem, int(stored.size()) + 1).c_str());
        bool sealed = CServerEntry::Split(current).password.rfind(kPasswordMarker, 0) == 0;
        if (sealed && CServerEntry::FromStored(current) == entry) {
            stored.push_back(std::move(current));
            continue;
        }
        if (!entry.ToStored(&text)) {
            reg.ReportCannotSet(ListValueName(settings::kServerStem, int(stored.size()) + 1).c_str());
            return 0;
        }
        stored.push_back(std::move(text));
    }
    return WriteList(reg, settings::kServerStem, settings::kServerLimit, stored);
}
