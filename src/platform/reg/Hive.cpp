#include "platform/reg/Hive.h"

#include <algorithm>

#include "platform/reg/RegApi.h"

namespace reg {

namespace {

char FoldChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The separator sorts before every other byte, so a key's children follow it
// at once.
unsigned OrderOf(char c) {
    return c == '\\' ? 0u : static_cast<unsigned char>(c) + 1u;
}

}  // namespace

const Value* Key::Find(std::string_view name) const {
    const auto it = m_index.find(Hive::Fold(name));
    return it == m_index.end() ? nullptr : &m_values[it->second];
}

bool Key::Set(std::string_view name, DWORD type, std::string_view data) {
    const auto [it, inserted] = m_index.try_emplace(Hive::Fold(name), m_values.size());
    if (inserted) {
        m_values.push_back(Value{std::string(name), type, std::string(data)});
        return true;
    }
    Value& v = m_values[it->second];
    if (v.type == type && v.data == data) return false;
    v.type = type;
    v.data.assign(data);
    return true;
}

Hive::Hive() {
    m_keys.emplace(std::string(), Key{});
}

bool Hive::PathOrder::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return OrderOf(x) < OrderOf(y); });
}

std::string Hive::Fold(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldChar);
    return folded;
}

bool Hive::SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldChar(x) == FoldChar(y); });
}

bool Hive::IsValidComponent(std::string_view component) {
    if (component.empty() || component.size() > 255) return false;
    return std::none_of(component.begin(), component.end(), [](char c) {
        return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

bool Hive::JoinPath(std::string_view base, std::string_view subKey, std::string* path) {
    std::string joined(base);
    while (!subKey.empty()) {
        const size_t cut = subKey.find('\\');
        const std::string_view component = subKey.substr(0, cut);
        if (!IsValidComponent(component)) return false;
        if (!joined.empty()) joined += '\\';
        joined += component;
        subKey = cut == std::string_view::npos ? std::string_view() : subKey.substr(cut + 1);
        if (cut != std::string_view::npos && subKey.empty()) return false;  // trailing backslash
    }
    *path = std::move(joined);
    return true;
}

const Key* Hive::Find(std::string_view path) const {
    const auto it = m_keys.find(Fold(path));
    return it == m_keys.end() ? nullptr : &it->second;
}

Key& Hive::Create(std::string_view path, bool* created) {
    // Parents first, so that every key's parents exist as keys of their own;
    // a new key takes the case of the parents that exist already.
    Key* key = &m_keys.at(std::string());
    bool made = false;
    size_t pos = 0;
    while (!path.empty()) {
        const size_t end = path.find('\\', pos);
        auto [it, inserted] = m_keys.try_emplace(Fold(path.substr(0, end)));
        if (inserted) {
            const std::string_view component =
                path.substr(pos, end == std::string_view::npos ? end : end - pos);
            it->second.path =
                key->path.empty() ? std::string(component) : key->path + '\\' + std::string(component);
        }
        key = &it->second;
        made = inserted;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    if (created) *created = made;
    return *key;
}

}  // namespace reg
