#include "settings/Passwords.h"

#include "platform/protect/Protect.h"
#include "platform/reg/RegApi.h"
#include "settings/ListWriter.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"
#include "settings/SettingsKeys.h"

namespace {
constexpr size_t kMarkerLength = sizeof kPasswordMarker - 1;
}

BOOL ProtectPassword(const CString& plain, CString* stored) {
    if (plain.empty()) {
        stored->clear();
        return TRUE;
    }
    std::string blob;
    if (!protect::ProtectData(plain, &blob)) return FALSE;
    *stored = kPasswordMarker + protect::ToText(blob);
    return TRUE;
}

bool IsProtectedPassword(const CString& stored) {
    return stored.compare(0, kMarkerLength, kPasswordMarker) == 0;
}

bool IsPlainPassword(const CString& stored) {
    return !stored.empty() && !IsProtectedPassword(stored);
}

void ForgetPlainCopies() {
    reg::RenewBackup();
}

BOOL OpenPassword(const CString& stored, CString* plain) {
    WipePassword(*plain);
    if (!IsProtectedPassword(stored)) {
        *plain = stored;
        return TRUE;
    }
    std::string blob;
    return protect::FromText(stored.substr(kMarkerLength), &blob) && protect::UnprotectData(blob, plain);
}

CString UnprotectPassword(const CString& stored) {
    CString plain;
    OpenPassword(stored, &plain);
    return plain;
}

std::vector<CString> StoredPasswords(CRegistry& reg) {
    std::vector<CString> stored{reg.ReadString(settings::kPassword)};
    for (const CString& line : ReadList(reg, settings::kServerStem, settings::kServerLimit))
        stored.push_back(CServerEntry::Split(line).password);
    return stored;
}

CString ReadPassword(CRegistry& reg, const char* name) {
    return UnprotectPassword(reg.ReadString(name));
}

void WipePassword(CString& plain) {
    protect::Wipe(plain);
}

void WritePassword(CRegistry& reg, const char* name, const CString& plain) {
    // A protected password that gives what is to be stored stays as it is.
    // One that cannot be opened now (the key is refused until the user puts
    // it right) reads as empty, and an empty box must not erase it.
    const CString current = reg.ReadString(name);
    if (IsProtectedPassword(current)) {
        CString opened = UnprotectPassword(current);
        const bool same = opened == plain;
        WipePassword(opened);
        if (same) return;
    }
    CString stored;
    if (!ProtectPassword(plain, &stored)) {
        reg.ReportCannotSet(name);
        return;
    }
    reg.WriteString(name, stored);
    if (IsPlainPassword(current)) ForgetPlainCopies();
}
