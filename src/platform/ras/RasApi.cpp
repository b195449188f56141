// The Ras* calls: they check what the caller passes against the platform's
// structures and hand the rest to the service.
#include "platform/ras/RasApi.h"

#include <cstring>
#include <vector>

#include "platform/ras/RasErrors.h"
#include "platform/ras/Service.h"

namespace {

// A field of a structure: it must end within its array. A longer text is
// refused, never cut short.
template <size_t N>
bool Field(const char (&field)[N], std::string* out) {
    // N is the whole array, so the 129 bytes of szPhoneNumber hold at most 128 characters and
    // their NUL; 129 characters without one are refused.
    const void* end = std::memchr(field, '\0', N);
    if (!end) return false;
    out->assign(field, static_cast<const char*>(end));
    return true;
}

// Unlike Field, this cuts a text that is too long. It clears the rest of the array, so the result
// always ends in NUL and no old bytes remain: in szDeviceType, 17 bytes, a text of 20 characters
// keeps 16.
template <size_t N>
void Copy(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// The common part of the two enumerations: checks the caller's buffer,
// says how much room the answer needs, and fills it when there is room.
template <class T, class Item, class Fill>
DWORD Enumerate(T* buffer, DWORD* bytes, DWORD* count, const std::vector<Item>& items, Fill fill) {
    const DWORD needed = static_cast<DWORD>(items.size() * sizeof(T));
    // The caller's room is saved before *bytes is overwritten. Size and count are told for a short
    // buffer too, so the caller can ask again: two connections need 2 * 412 = 824 bytes, and room
    // for 412 gives ERROR_BUFFER_TOO_SMALL with *bytes 824 and *count 2.
    const DWORD room = *bytes;
    *bytes = needed;
    *count = static_cast<DWORD>(items.size());
    if (needed > room) return ERROR_BUFFER_TOO_SMALL;
    for (size_t i = 0; i < items.size(); ++i) {
        // Built aside and copied as bytes, so the caller's buffer need not be aligned for T.
        T item{};
        item.dwSize = sizeof(T);
        fill(item, items[i]);
        std::memcpy(&buffer[i], &item, sizeof(T));
    }
    return 0;
}

// The first element's dwSize, where the caller's room reaches it.
template <class T>
bool BadSize(const T* buffer, DWORD bytes) {
    DWORD size = 0;
    // A null buffer, or one too short to hold dwSize, is not an error here: it is left to
    // Enumerate, which tells the room needed.
    if (!buffer || bytes < sizeof size) return false;
    std::memcpy(&size, buffer, sizeof size);
    return size != sizeof(T);
}

}  // namespace

DWORD RasDialA(RASDIALEXTENSIONS*, LPCSTR phonebook, RASDIALPARAMS* params, DWORD notifierType,
               void* notifier, HRASCONN* handle) {
    if (!params || !handle) return ERROR_INVALID_PARAMETER;
    if (params->dwSize != sizeof(RASDIALPARAMS)) return ERROR_INVALID_SIZE;
    if (phonebook) return ERROR_CANNOT_OPEN_PHONEBOOK;  // only the line's own phonebook
    if (notifierType != 1 || !notifier) return ERROR_INVALID_PARAMETER;
    ras::DialRequest request;
    // These two must end within their arrays like the others, but the request carries neither.
    std::string callback, domain;
    if (!Field(params->szEntryName, &request.entry) || !Field(params->szPhoneNumber, &request.number) ||
        !Field(params->szCallbackNumber, &callback) || !Field(params->szUserName, &request.user) ||
        !Field(params->szPassword, &request.password) || !Field(params->szDomain, &domain))
        return ERROR_BUFFER_INVALID;
    // The cast rests on the check above that notifierType is 1, the type that goes with a
    // RASDIALFUNC1.
    return ras::Service::Get().Dial(std::move(request), reinterpret_cast<RASDIALFUNC1>(notifier), handle);
}

DWORD RasHangUpA(HRASCONN handle) {
    return ras::Service::Get().HangUp(handle);
}

DWORD RasGetConnectStatusA(HRASCONN handle, RASCONNSTATUS* status) {
    if (!status) return ERROR_INVALID_PARAMETER;
    if (status->dwSize != sizeof(RASCONNSTATUS)) return ERROR_INVALID_SIZE;
    ras::Service& service = ras::Service::Get();
    ras::CallRecord record;
    // On a failure *status stays as the caller left it.
    if (DWORD e = service.Status(handle, &record)) return e;
    status->rasconnstate = record.state;
    status->dwError = record.error;
    Copy(status->szDeviceType, service.DeviceType());
    Copy(status->szDeviceName, service.DeviceName());
    return 0;
}

DWORD RasEnumConnectionsA(RASCONN* connections, DWORD* bytes, DWORD* count) {
    // A null buffer is allowed only with *bytes 0, which asks for the size alone.
    if (!bytes || !count || (!connections && *bytes)) return ERROR_INVALID_PARAMETER;
    if (BadSize(connections, *bytes)) return ERROR_INVALID_SIZE;
    ras::Service& service = ras::Service::Get();
    std::vector<ras::CallRecord> calls;
    if (DWORD e = service.Connections(&calls)) return e;
    const std::string type = service.DeviceType(), name = service.DeviceName();
    return Enumerate(connections, bytes, count, calls, [&](RASCONN& c, const ras::CallRecord& r) {
        c.hrasconn = r.handle;
        Copy(c.szEntryName, r.entry);
        Copy(c.szDeviceType, type);
        Copy(c.szDeviceName, name);
    });
}

DWORD RasEnumEntriesA(LPCSTR reserved, LPCSTR phonebook, RASENTRYNAME* entries, DWORD* bytes, DWORD* count) {
    if (reserved || !bytes || !count || (!entries && *bytes)) return ERROR_INVALID_PARAMETER;
    if (phonebook) return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (BadSize(entries, *bytes)) return ERROR_INVALID_SIZE;
    std::vector<ras::PhonebookEntry> list;
    // Enumerate has not run yet, so a failure here leaves *bytes and *count unchanged.
    if (DWORD e = ras::Service::Get().Entries(&list)) return e;
    return Enumerate(entries, bytes, count, list,
                     [](RASENTRYNAME& e, const ras::PhonebookEntry& p) { Copy(e.szEntryName, p.name); });
}

DWORD RasGetErrorStringA(UINT error, LPSTR buffer, DWORD size) {
    if (!buffer) return ERROR_INVALID_PARAMETER;
    const ras::ErrorInfo* info = ras::FindError(error);
    if (!info) return ERROR_INVALID_PARAMETER;
    const size_t length = std::strlen(info->text);
    // length leaves out the NUL, so a text of 20 characters needs a size of 21. A short buffer is
    // left untouched rather than given a cut text.
    if (length + 1 > size) return ERROR_BUFFER_TOO_SMALL;
    std::memcpy(buffer, info->text, length + 1);
    return 0;
}
