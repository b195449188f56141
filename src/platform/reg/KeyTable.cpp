#include "platform/reg/KeyTable.h"

#include <map>
#include <mutex>

namespace reg {

namespace {

// Handle values start well above the small integers a caller might pass by
// mistake and stay below the predefined roots (0x80000000 and up).
constexpr std::uintptr_t kFirst = 0x1000;
constexpr std::uintptr_t kLast = 0x7FFFFFFC;
constexpr std::uintptr_t kStep = 4;

struct Table {
    std::mutex mutex;
    std::map<std::uintptr_t, OpenKey> keys;
    std::uintptr_t next = kFirst;
};
Table& TheTable() {
    static Table* table = new Table;  // never destroyed: threads may close keys at exit
    return *table;
}

std::uintptr_t ValueOf(HKEY handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

}  // namespace

HKEY KeyTable::Add(OpenKey key) {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    // A value is not handed out again soon after it is closed, so a stale
    // handle rarely names another key.
    while (table.keys.count(table.next)) table.next = table.next >= kLast ? kFirst : table.next + kStep;
    const std::uintptr_t value = table.next;
    table.next = value >= kLast ? kFirst : value + kStep;
    table.keys.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

std::optional<OpenKey> KeyTable::Get(HKEY handle) {
    if (handle == HKEY_CURRENT_USER) return OpenKey{std::string(), ~DWORD{0}};
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const auto it = table.keys.find(ValueOf(handle));
    if (it == table.keys.end()) return std::nullopt;
    return it->second;
}

bool KeyTable::Remove(HKEY handle) {
    if (handle == HKEY_CURRENT_USER) return true;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    return table.keys.erase(ValueOf(handle)) > 0;
}

}  // namespace reg
