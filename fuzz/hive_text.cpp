// The hive text: what parses, written and parsed again, holds the same keys
// and values byte for byte, and writing that gives the same text.
#include <string>

#include "Check.h"
#include "platform/reg/HiveText.h"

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
        return 0;
    }
    const std::string written = reg::FormatHive(*first);
    const auto second = reg::ParseHive(written, &error);
    FUZZ_CHECK(second.has_value());
    FUZZ_CHECK(Same(*first, *second));
    FUZZ_CHECK(reg::FormatHive(*second) == written);
    return 0;
}
