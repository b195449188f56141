#include "settings/Passwords.h"

#include "platform/protect/Protect.h"
#include "settings/Registry.h"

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

CString UnprotectPassword(const CString& stored) {
    if (stored.compare(0, kMarkerLength, kPasswordMarker) != 0) return stored;
    std::string blob;
    CString plain;
    if (!protect::FromText(stored.substr(kMarkerLength), &blob) || !protect::UnprotectData(blob, &plain))
        return CString();
    return plain;
}

CString ReadPassword(CRegistry& reg, const char* name) {
    return UnprotectPassword(reg.ReadString(name));
}

void WipePassword(CString& plain) {
    protect::Wipe(plain);
}

void WritePassword(CRegistry& reg, const char* name, const CString& plain) {
    CString stored;
    if (ProtectPassword(plain, &stored))
        reg.WriteString(name, stored);
    else
        reg.ReportCannotSet(name);
}
