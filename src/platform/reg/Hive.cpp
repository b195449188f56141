#include "platform/reg/Hive.h"

#include <string.h>

#include <algorithm>
#include <utility>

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

// FNV-1a over the folded bytes, mixed at the end so that the low bits,
// which pick the slot, depend on every byte.
uint32_t HashName(std::string_view name) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(FoldChar(c))) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

}  // namespace

// Linear probing from the hash's low bits, wrapping at the end. The loop has no bound of its own:
// it ends because a free slot always exists. The hash is compared first, so names are read only
// when the hashes agree.
const Key::Slot* Key::Probe(std::string_view name, uint32_t hash) const {
    if (m_slots.empty()) return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.place == 0) return &slot;
        if (slot.hash == hash && Hive::SameName(m_values[slot.place - 1].name, name)) return &slot;
    }
}

// Dereferences the result, so the table must not be empty; Set makes sure of that by growing
// first.
Key::Slot& Key::Probe(std::string_view name, uint32_t hash) {
    return const_cast<Slot&>(*std::as_const(*this).Probe(name, hash));
}

// The size must be a power of two, since size - 1 serves as the mask. Entries are placed again
// from their stored hashes, without comparing names, because those in the old table are already
// distinct.
void Key::Grow(size_t slots) {
    std::vector<Slot> old(slots);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.place == 0) continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].place != 0) i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void Key::Reserve(size_t values) {
    m_values.reserve(values);
    size_t slots = std::max<size_t>(16, m_slots.size());
    while (slots < values * 2) slots *= 2;
    if (slots > m_slots.size()) Grow(slots);
}

Key::~Key() {
    ForgetFormatted();
}

void Key::ForgetFormatted() {
    // A password written into the file by hand is in the clear in the lines
    // formatted before the start-up pass stored it protected.
    ::explicit_bzero(m_formatted.data(), m_formatted.capacity());
    m_formatted.clear();
}

const Value* Key::Find(std::string_view name) const {
    const Slot* slot = Probe(name, HashName(name));
    return slot && slot->place ? &m_values[slot->place - 1] : nullptr;
}

bool Key::Set(std::string_view name, DWORD type, std::string_view data) {
    const uint32_t hash = HashName(name);
    if ((m_values.size() + 1) * 2 > m_slots.size()) Grow(std::max<size_t>(16, m_slots.size() * 2));
    Slot& slot = Probe(name, hash);
    if (slot.place == 0) {
        // A hive file is capped far below four thousand million values.
        m_values.push_back(Value{std::string(name), type, std::string(data)});
        slot = Slot{static_cast<uint32_t>(m_values.size()), hash};
        ForgetFormatted();
        return true;
    }
    Value& v = m_values[slot.place - 1];
    if (v.type == type && v.data == data) return false;
    v.type = type;
    v.data.assign(data);
    ForgetFormatted();
    return true;
}

Hive::Hive() {
    m_keys.emplace(std::string(), Key{});
}

bool Hive::PathOrder::operator()(const std::string& a, const std::string& b) const {
    // Sorting the backslash lowest puts "a\b" before "a b", so no sibling comes between a key and
    // its children.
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

// Appends subKey piece by piece: "Software" and "A\B" give "Software\A\B". Leading, doubled and
// trailing backslashes are refused. base is taken unchecked, and *path is written only on success.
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
        // Looks up ever longer prefixes: "A\B" visits "a", then "a\b". Map nodes do not move on
        // insertion, so key stays valid from one round to the next, as does the reference
        // returned.
        auto [it, inserted] = m_keys.try_emplace(Fold(path.substr(0, end)));
        if (inserted) {
            const std::string_view component =
                path.substr(pos, end == std::string_view::npos ? end : end - pos);
            it->second.path =
                key->path.empty() ? std::string(component) : key->path + '\\' + std::string(component);
        }
        key = &it->second;
        // Overwritten in each round, so the last component decides. For the root the loop never
        // runs, and it is reported as not new.
        made = inserted;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    if (created) *created = made;
    return *key;
}

}  // namespace reg
