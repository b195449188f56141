#include "platform/reg/RegApi.h"

#include <cstring>

#include "platform/reg/HiveStore.h"
#include "platform/reg/KeyTable.h"

using reg::Hive;
using reg::HiveStore;
using reg::KeyTable;

namespace {

constexpr size_t kMaxValueName = 16383;

// The path of a sub key of an open key.
LONG Resolve(HKEY root, LPCSTR subKey, LONG invalidName, std::string* path) {
    const auto open = KeyTable::Get(root);
    if (!open) return ERROR_INVALID_HANDLE;
    return Hive::JoinPath(open->path, subKey ? subKey : "", path) ? ERROR_SUCCESS : invalidName;
}

LONG Exists(const std::string& path) {
    return HiveStore::Read(
        [&](const Hive& hive) { return hive.Find(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
}

}  // namespace

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD /*options*/, DWORD access, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    // A name that cannot be stored names no key.
    LONG rc = Resolve(root, subKey, ERROR_FILE_NOT_FOUND, &path);
    if (rc == ERROR_SUCCESS) rc = Exists(path);
    if (rc == ERROR_SUCCESS) *result = KeyTable::Add({path, access});
    return rc;
}

LONG RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*cls*/, DWORD /*options*/,
                     DWORD access, void* /*security*/, HKEY* result, DWORD* disposition) {
    if (!result || !subKey) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    LONG rc = Resolve(root, subKey, ERROR_INVALID_PARAMETER, &path);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD how = REG_OPENED_EXISTING_KEY;
    // Opening an existing key needs no write.
    rc = Exists(path);
    if (rc == ERROR_FILE_NOT_FOUND) {
        rc = HiveStore::Write([&](Hive& hive, bool* changed) {
            hive.Create(path, changed);
            if (*changed) how = REG_CREATED_NEW_KEY;
            return ERROR_SUCCESS;
        });
    }
    if (rc != ERROR_SUCCESS) return rc;
    *result = KeyTable::Add({path, access});
    if (disposition) *disposition = how;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
    if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
    const auto open = KeyTable::Get(key);
    if (!open) return ERROR_INVALID_HANDLE;
    if (!(open->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    DWORD valueType = REG_NONE;
    std::string bytes;
    const LONG rc = HiveStore::Read([&](const Hive& hive) {
        const reg::Key* k = hive.Find(open->path);
        const reg::Value* v = k ? k->Find(name ? name : "") : nullptr;
        if (!v) return ERROR_FILE_NOT_FOUND;
        valueType = v->type;
        bytes = v->data;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    // An empty string reads back in the form it is written: one NUL byte.
    if (valueType == REG_SZ && bytes.empty()) bytes.assign(1, '\0');
    if (type) *type = valueType;
    const auto needed = static_cast<DWORD>(bytes.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, bytes.data(), needed);
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD size) {
    const auto open = KeyTable::Get(key);
    if (!open) return ERROR_INVALID_HANDLE;
    if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if ((!data && size) || (name && std::strlen(name) > kMaxValueName)) return ERROR_INVALID_PARAMETER;
    auto bytes = data ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
    // A string is kept without its terminating NUL, so that the file holds it
    // as text.
    if (type == REG_SZ && !bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    return HiveStore::Write([&](Hive& hive, bool* changed) {
        // The key is made again if the hive lost it (an unreadable file set
        // aside since it was opened): the value is not to be lost.
        bool created = false;
        reg::Key& k = hive.Create(open->path, &created);
        *changed = k.Set(name ? name : "", type, bytes) || created;
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key) {
    return KeyTable::Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void reg::RenewBackup() {
    HiveStore::RenewBackup();
}
