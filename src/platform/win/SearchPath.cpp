// Finding a program before starting it: a start that can only fail would
// still cost a fork and a failed exec.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/WinApi.h"

namespace {
bool IsProgram(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string Locate(const char* folders, const std::string& name) {
    if (name.find('/') != std::string::npos) return IsProgram(name) ? name : "";
    std::string_view rest = folders ? folders : "";
    while (true) {
        std::size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        // An empty entry of PATH is the working folder.
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (IsProgram(candidate)) return candidate;
        if (colon == std::string_view::npos) return "";
        rest.remove_prefix(colon + 1);
    }
}
}  // namespace

DWORD SearchPathA(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD size, LPSTR buffer, LPSTR* filePart) {
    if (!fileName || !*fileName) return 0;
    std::string name = fileName;
    if (extension && name.find('.') == std::string::npos) name += extension;
    std::string found = Locate(path ? path : std::getenv("PATH"), name);
    if (found.empty()) return 0;
    if (!buffer || size <= found.size()) return static_cast<DWORD>(found.size() + 1);
    std::memcpy(buffer, found.c_str(), found.size() + 1);
    if (filePart) *filePart = buffer + found.rfind('/') + 1;
    return static_cast<DWORD>(found.size());
}
