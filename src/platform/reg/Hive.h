// The contents of the hive: keys under HKEY_CURRENT_USER and their values.
// Key and value names are matched without regard to (ASCII) case and keep the
// case they were first written in. A key path is its components joined by
// backslashes, relative to the root; the root itself is "".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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
    Key() = default;
    Key(const Key&) = default;
    Key(Key&&) = default;
    Key& operator=(const Key&) = default;
    Key& operator=(Key&&) = default;
    ~Key();

    std::string path;

    const Value* Find(std::string_view name) const;
    // Sets a value to exactly these bytes (a name that exists keeps its
    // case); false when it held just that already.
    bool Set(std::string_view name, DWORD type, std::string_view data);
    // Makes room for this many values in all, so that a parse of a big key
    // does not grow it step by step.
    void Reserve(size_t values);
    // In the order they were first set.
    const std::vector<Value>& values() const { return m_values; }
    // The key's lines as they were last formatted for the file, kept so that
    // a write formats again only the keys it changed; wiped and empty once a
    // value changes, and wiped when the key goes.
    std::string& formatted() { return m_formatted; }

  private:
    // The index of m_values by name, open addressing: a key may hold a
    // million values, and a parse sets each of them once. A slot keeps its
    // name's hash beside the place, so that probing and growing rarely read a
    // name, and no folded copy of a name is kept.
    struct Slot {
        uint32_t place = 0;  // in m_values, plus one; 0 for a free slot
        uint32_t hash = 0;
    };
    // The slot holding the name, or the free slot where it would go.
    Slot& Probe(std::string_view name, uint32_t hash);
    const Slot* Probe(std::string_view name, uint32_t hash) const;
    void Grow(size_t slots);
    void ForgetFormatted();

    std::vector<Value> m_values;
    std::vector<Slot> m_slots;  // a power of two in size, at most half full
    std::string m_formatted;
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
    // Every key in the order of keys(), to be changed.
    template <typename Each>
    void ForEachKey(Each each) {
        for (auto& entry : m_keys) each(entry.second);
    }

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
