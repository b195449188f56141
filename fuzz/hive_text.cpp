// The hive text: what parses, written and parsed again, holds the same keys
// and values byte for byte, and writing that gives the same text, whether
// every key is formatted at once or again only after a change. What is
// refused is refused at a line of the text, and for what that line and the
// lines before it hold: the text cut after that line is refused at the same
// line for the same reason, and a refusal hands back no hive at all.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "Check.h"
#include "platform/reg/HiveText.h"
#include "platform/reg/RegApi.h"

namespace {

bool Same(const reg::Hive& a, const reg::Hive& b) {
    if (a.keys().size() != b.keys().size()) return false;
    for (auto ia = a.keys().begin(), ib = b.keys().begin(); ia != a.keys().end(); ++ia, ++ib) {
        const reg::Key &ka = ia->second, &kb = ib->second;
        if (ia->first != ib->first || ka.path != kb.path || ka.values().size() != kb.values().size())
            return false;
        for (size_t i = 0; i < ka.values().size(); ++i) {
            const reg::Value &va = ka.values()[i], &vb = kb.values()[i];
            if (va.name != vb.name || va.type != vb.type || va.data != vb.data) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto first = reg::ParseHive(text, &error);
    if (!first) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        const long line = std::strtol(error.c_str() + 5, nullptr, 10);
        const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(line >= 1 && line <= lines);
        size_t cut = 0;
        for (long n = 0; n < line && cut != std::string::npos; ++n) cut = text.find('\n', n ? cut + 1 : 0);
        const std::string upTo = cut == std::string::npos ? text : text.substr(0, cut + 1);
        std::string again;
        FUZZ_CHECK(!reg::ParseHive(upTo, &again).has_value());
        FUZZ_CHECK(again == error);
        return 0;
    }
    const std::string written = reg::FormatHive(*first);
    const auto second = reg::ParseHive(written, &error);
    FUZZ_CHECK(second.has_value());
    FUZZ_CHECK(Same(*first, *second));
    FUZZ_CHECK(reg::FormatHive(*second) == written);

    auto changed = *second;
    for (int round = 0; round < 2; ++round) {
        std::string pieces;
        for (const std::string_view piece : reg::FormatChangedHive(changed)) pieces += piece;
        FUZZ_CHECK(pieces == reg::FormatHive(changed));
        if (changed.keys().empty()) break;
        // A change to the last key's first value, or a new value where there is none.
        auto& [folded, last] = *changed.keys().rbegin();
        reg::Key& key = changed.Create(last.path);
        key.Set(key.values().empty() ? "added" : key.values()[0].name, REG_SZ, "changed");
    }
    return 0;
}
