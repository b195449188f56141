// Texts are 8-bit strings: CString is std::string, with the few helpers the
// program's code needs beside the standard ones.
#pragma once

#include <string>

using CString = std::string;

namespace afx {

// printf-style formatting into a CString.
CString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The decimal text of a number.
inline CString Decimal(long long v) {
    return std::to_string(v);
}
// The leading whole number of a text (blanks skipped, optional sign), 0 when none.
long long ToNumber(const CString& text);

}  // namespace afx
