// Time to decode headers a hostile sender may write, which must grow in step
// with their length: a Subject of unclosed encoded words ("=?a?q?x" over and
// over, no "?="), at 128 KiB and eight times that, and a Subject of 100 KB
// folded into ordinary lines.
// Usage: bench_header_decoding
#include <chrono>
#include <cstdio>

#include "mail/MailHeaders.h"

namespace {

double Seconds(const CString& block) {
    const auto start = std::chrono::steady_clock::now();
    const CString shown = mail::HeaderText(block, "Subject");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return shown.empty() ? -1 : seconds;
}

CString Repeated(const char* unit, size_t length) {
    CString s;
    while (s.size() < length) s += unit;
    return s;
}

}  // namespace

int main() {
    for (const size_t kib : {128, 1024}) {
        const CString block = "Subject: " + Repeated("=?a?q?x", kib * 1024) + "\r\n\r\n";
        std::printf("unclosed_words %zu_KiB %.3f\n", kib, Seconds(block));
    }
    const CString folded =
        "Subject: " + Repeated("word word word word word word word\r\n ", 100 * 1000) + "end\r\n\r\n";
    std::printf("folded_subject 100_KB %.3f\n", Seconds(folded));
    return 0;
}
