// The contents of the hive: keys under HKEY_CURRENT_USER and their values.
// Key and value names are matched without regard to (ASCII) case and keep the
// case they were first written in. A key path is its components joined by
// backslashes, relative to the root; the root itself is "".
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win/WinTypes.h"

namespace reg {

struct Value {
    std::string name;
    DWORD type = 0;
    // The data bytes, exactly as stored; RegSetValueExA drops the terminating
    // NUL of a string (REG_SZ), so that it is written to the file as text.
    std::string data;
};

class Key {
  public:
    std::string path;

    const Value* Find(std::string_view name) const;
    // Sets a value to exactly these bytes (a name that exists keeps its
    // case); false when it held just that already.
    bool Set(std::string_view name, DWORD type, std::string_view data);
    // In the order they were first set.
    const std::vector<Value>& values() const { return m_values; }

  private:
    std::vector<Value> m_values;
    // Folded name to its place in m_values: a key may hold many thousands.
    std::unordered_map<std::string, size_t> m_index;
};

class Hive {
  public:
    Hive();

    const Key* Find(std::string_view path) const;
    // Creates the key and every missing parent; *created tells whether the
    // key itself is new.
    Key& Create(std::string_view path, bool* created = nullptr);

    // Parents before their children, siblings in case-blind order.
    struct PathOrder {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Keys = std::map<std::string, Key, PathOrder>;  // by folded path
    const Keys& keys() const { return m_keys; }

    static std::string Fold(std::string_view name);
    static bool SameName(std::string_view a, std::string_view b);

    // Whether a key name component can be stored: not empty, at most 255
    // bytes, no backslash and no control byte (a section line could not hold
    // it).
    static bool IsValidComponent(std::string_view component);
    // Joins base and subKey into a key path; false when subKey has a
    // component that cannot be stored. An empty subKey names base itself.
    static bool JoinPath(std::string_view base, std::string_view subKey, std::string* path);

  private:
    Keys m_keys;
};

}  // namespace reg
