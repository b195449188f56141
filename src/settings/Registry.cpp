#include "settings/Registry.h"

#include <algorithm>

#include "platform/reg/RegApi.h"

namespace {

// Readers open the key to query it, never to create it; writers create every
// missing component of the path.
constexpr DWORD kReadAccess = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
constexpr DWORD kWriteAccess = KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

constexpr const char* kTooLongText = "The being registered string is too long.";
constexpr const char* kTooLongCaption = "Registry Error";
constexpr const char* kCannotSetCaption = "QuorLine Registry Error";

}  // namespace

CRegistry::CRegistry(const char* keyPath, HKEY root) : m_subKey(keyPath), m_root(root) {}

CString CRegistry::ReadString(const char* name, const char* keyPath, HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root ? root : m_root, keyPath ? keyPath : m_subKey, 0, kReadAccess, &key) !=
        ERROR_SUCCESS) {
        return CString();
    }
    CString data(kMaxString, '\0');
    DWORD size = kMaxString;
    const LONG rc =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return CString();
    data.resize(size);
    data.erase(std::find(data.begin(), data.end(), '\0'), data.end());
    return data;
}

DWORD CRegistry::ReadNumber(const char* name, const char* keyPath, HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root ? root : m_root, keyPath ? keyPath : m_subKey, 0, kReadAccess, &key) !=
        ERROR_SUCCESS) {
        return 0;
    }
    BYTE data[4] = {};
    DWORD size = sizeof data;
    // The type is asked for so that four bytes of some other value (a
    // four-character string) are not taken for a number.
    DWORD type = REG_NONE;
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return 0;
    return DWORD{data[0]} | DWORD{data[1]} << 8 | DWORD{data[2]} << 16 | DWORD{data[3]} << 24;
}

void CRegistry::WriteString(const char* name, const CString& text, const char* keyPath, HKEY root) {
    if (text.size() > static_cast<size_t>(kMaxString)) {
        MessageBox(kTooLongText, kTooLongCaption, MB_ICONEXCLAMATION);
        return;
    }
    // The characters without a terminating NUL; the empty string as one NUL.
    static const BYTE kNul = 0;
    const BYTE* data = text.empty() ? &kNul : reinterpret_cast<const BYTE*>(text.data());
    WriteValue(name, REG_SZ, data, text.empty() ? 1 : static_cast<DWORD>(text.size()), keyPath, root);
}

void CRegistry::WriteNumber(const char* name, DWORD number, const char* keyPath, HKEY root) {
    const BYTE data[4] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                          static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)};
    WriteValue(name, REG_DWORD, data, sizeof data, keyPath, root);
}

void CRegistry::WriteValue(const char* name, DWORD type, const BYTE* data, DWORD size, const char* keyPath,
                           HKEY root) {
    HKEY key = nullptr;
    // A key that cannot be created leaves a null key, and setting the value
    // fails below.
    LONG rc = RegCreateKeyExA(root ? root : m_root, keyPath ? keyPath : m_subKey, 0, nullptr,
                              REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr, &key, nullptr);
    if (rc != ERROR_WRITE_PROTECT) rc = RegSetValueExA(key, name, 0, type, data, size);
    // A settings file that refuses every write has been reported once already.
    if (rc != ERROR_SUCCESS && rc != ERROR_WRITE_PROTECT) ReportCannotSet(name);
    RegCloseKey(key);
}

void CRegistry::ReportCannotSet(const char* name) {
    const CString text = "Value " + CString(name ? name : "") + " cannot be set.";
    MessageBox(text.c_str(), kCannotSetCaption, MB_ICONEXCLAMATION);
}
