/*
 * Formats text in two passes and reads the leading whole number of a text.
 */
#include "platform/afx/String.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace afx {

CString Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up the list it is given, so it gets a copy and args stays fresh for writing.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    CString s;
    if (n > 0) {
        // Room for the terminating null, cut off again below: "%d" with 42 needs 3 bytes and
        // leaves 2.
        s.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(s.data(), s.size(), format, args);
        s.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return s;
}

long long ToNumber(const CString& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Tested before multiplying, since signed overflow is undefined.
        if (v > (9'223'372'036'854'775'807LL - 9) / 10) break;  // saturate rather than overflow
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

}  // namespace afx
