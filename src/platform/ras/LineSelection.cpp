/*
 * Chooses a line backend by name and builds it, both from one table. SelectLine settles on its
 * argument, else the registry value, else "simulated", and stores the name only if the table has
 * it. SelectedLine reads that name back under the same mutex, and MakeLine turns a name into a new
 * backend.
 */
#include "platform/ras/LineSelection.h"

#include <mutex>
#include <vector>

#include "platform/ras/PppdLine.h"
#include "platform/ras/RasApi.h"
#include "platform/ras/SimulatedLine.h"
#include "platform/reg/RegApi.h"

namespace ras {

namespace {

struct Known {
    const char* name;
    std::unique_ptr<Line> (*make)();
};

const Known kLines[] = {
    {"simulated", [] { return std::unique_ptr<Line>(std::make_unique<SimulatedLine>()); }},
    {"pppd", [] { return std::unique_ptr<Line>(std::make_unique<PppdLine>()); }},
};

// Allocated once and not freed, like the name below, so threads still running at exit do not meet
// a destroyed object.
std::mutex& SelectionMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::string& Selected() {
    static std::string* name = new std::string("simulated");
    return *name;
}

// The value Line of the key "RemoteAccess"; empty when there is none.
std::string ReadLineSetting() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "RemoteAccess", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::vector<BYTE> data(256);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    LONG result = RegQueryValueExA(key, "Line", nullptr, &type, data.data(), &size);
    // The failed call has put the needed length in size. One retry only: a value that grows again
    // in between counts as none.
    if (result == ERROR_MORE_DATA) {
        data.resize(size);
        result = RegQueryValueExA(key, "Line", nullptr, &type, data.data(), &size);
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return {};
    std::string value(reinterpret_cast<const char*>(data.data()), size);
    // The stored size may include the terminating NUL: "pppd" can come back as 5 bytes, and the
    // uncut string would equal no name in the table.
    value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
    return value;
}

std::string KnownNames() {
    std::string names;
    for (const auto& k : kLines) names += (names.empty() ? "" : ", ") + std::string(k.name);
    return names;
}

}  // namespace

std::string SelectedLine() {
    std::lock_guard lock(SelectionMutex());
    return Selected();
}

std::unique_ptr<Line> MakeLine(const std::string& name) {
    for (const auto& k : kLines)
        if (name == k.name) return k.make();
    return nullptr;
}

bool SelectLine(const std::string& name, std::string* error) {
    std::string chosen = name;
    const char* from = "--line";
    if (chosen.empty()) {
        chosen = ReadLineSetting();
        from = "the value Line of the key RemoteAccess";
    }
    // A missing or empty setting, or one that is not a string, ends up here. A name that is set
    // but unknown is refused below instead, and the earlier selection stays.
    if (chosen.empty()) chosen = "simulated";
    for (const auto& k : kLines) {
        if (chosen == k.name) {
            std::lock_guard lock(SelectionMutex());
            Selected() = chosen;
            return true;
        }
    }
    if (error)
        *error = "Unknown Remote Access line \"" + chosen + "\" (" + from +
                 "); known lines: " + KnownNames() + ".";
    return false;
}

}  // namespace ras
