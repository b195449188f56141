// What the targets share: a property that does not hold ends the run with
// the input that broke it, and a check that text is valid UTF-8.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace fuzz {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
inline bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        unsigned min = 0, cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1, min = 0x80, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2, min = 0x800, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3, min = 0x10000, cp = b & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;  // cut short
        for (size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// What a phonebook parser says of the lines it skips: "line N: reason",
// with N from 1 and never going back.
inline bool ProblemsInOrder(const std::vector<std::string>& problems) {
    long last = 1;
    for (const std::string& p : problems) {
        if (p.rfind("line ", 0) != 0) return false;
        const long number = std::strtol(p.c_str() + 5, nullptr, 10);
        if (number < last) return false;
        last = number;
    }
    return true;
}

// Entry names: each there once, 1 to 256 bytes.
template <class Entries>
bool NamesDistinct(const Entries& entries) {
    std::set<std::string> names;
    for (const auto& e : entries)
        if (e.entry.name.empty() || e.entry.name.size() > 256 || !names.insert(e.entry.name).second)
            return false;
    return true;
}

}  // namespace fuzz
