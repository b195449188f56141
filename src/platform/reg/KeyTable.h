// The open key handles: small values handed out by a table shared by all
// threads. HKEY_CURRENT_USER is always open, with every access right.
#pragma once

#include <optional>
#include <string>

#include "platform/win/WinTypes.h"

namespace reg {

struct OpenKey {
    std::string path;  // the key's path under the root
    DWORD access = 0;  // the rights it was opened with
};

class KeyTable {
  public:
    static HKEY Add(OpenKey key);
    // The key behind a handle; nothing for a stale or made-up one.
    static std::optional<OpenKey> Get(HKEY handle);
    static bool Remove(HKEY handle);
};

}  // namespace reg
