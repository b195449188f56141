// The registry calls the program makes, with the platform's meaning and
// results. The only root is HKEY_CURRENT_USER, kept in one hive file per user.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Access rights.
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Options and dispositions of RegCreateKeyExA.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The hive file cannot be read or written at all (read-only, unreadable, not
// a regular file, or unparseable and impossible to set aside). The user has
// been told once, by the layer, so callers need not tell again per value.
constexpr LONG ERROR_WRITE_PROTECT = 19;

// A missing key or value is ERROR_FILE_NOT_FOUND; a buffer too small is
// ERROR_MORE_DATA with the size needed in *size.
LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, DWORD access, HKEY* result);
LONG RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, DWORD access,
                     void* security, HKEY* result, DWORD* disposition);
LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegCloseKey(HKEY key);

namespace reg {

// The hive file: the path given with --hive, else $QUORLINE_HIVE, else
// $XDG_CONFIG_HOME/quorline/hkcu.reg (~/.config when unset).
void SetHivePath(const std::string& path);
std::string HivePath();
// The file the hive path stands for, as one name however it is reached:
// symbolic links followed (to a target that need not exist yet), absolute,
// with "." and ".." gone. Every file that belongs to the hive (its locks, the
// key, the line's phonebook and state) is named after this one.
std::string ResolvedHivePath();
// Why the hive cannot be used at all, in words for the user ("it is not a
// regular file"); empty when it is a regular file or does not exist yet.
std::string HiveRefusal();
// The folder of the resolved hive, where other per-user files of the layer live.
std::string HiveFolder();
// The folder path is in ("." for a bare name, "/" at the root).
std::string FolderOf(const std::string& path);
// Creates folder and its missing parents, private to the user; whoever
// opens a file there finds out whether it worked.
void MakeFolders(const std::string& folder);
// After values that held secrets in the clear were stored protected: the copy
// of the hive kept from before the last write becomes the current file, so
// the secrets are readable nowhere.
void RenewBackup();
// Where this process kept a hive file that could not be read, when it did.
std::string HiveSetAside();

}  // namespace reg
