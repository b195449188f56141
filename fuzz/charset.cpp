// Conversion to UTF-8 from every character set the system's converter knows:
// what converts is valid UTF-8, what does not leaves the output untouched.
#include <cstdio>
#include <string>
#include <vector>

#include "Check.h"
#include "platform/text/Charset.h"

namespace {

std::vector<std::string> g_sets;

// The names `iconv -l` lists ("NAME//", several to a line, comma-separated).
void ListSets() {
    FILE* list = ::popen("iconv -l 2>/dev/null", "r");
    std::string word;
    for (int c; list && (c = std::fgetc(list)) != EOF;) {
        if (c == ',' || c == ' ' || c == '\n') {
            while (!word.empty() && word.back() == '/') word.pop_back();
            if (!word.empty()) g_sets.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(c);
        }
    }
    if (list) ::pclose(list);
    if (g_sets.empty()) g_sets = {"UTF-8", "ISO-8859-1", "WINDOWS-1252", "KOI8-R", "UTF-16", "UTF-7"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ListSets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 2) return 0;
    // Two bytes choose the set, the rest is the text.
    const std::string& set = g_sets[(data[0] << 8 | data[1]) % g_sets.size()];
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string out = "untouched";
    if (!text::ToUtf8(set, bytes, out)) {
        FUZZ_CHECK(out == "untouched");
        return 0;
    }
    FUZZ_CHECK(fuzz::IsUtf8(out));
    if (set == "UTF-8" || set == "UTF8") FUZZ_CHECK(out == bytes);
    return 0;
}
