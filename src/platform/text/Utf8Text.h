// Making header text safe to show: valid UTF-8 whatever the sender wrote or
// a converter gave, and cut to a length on a character boundary.
#pragma once

#include <cstddef>

#include "platform/afx/String.h"

namespace text {

enum class InvalidBytes {
    AsLatin1,       // raw 8-bit header text: a byte outside a valid sequence is a Latin-1 character
    AsReplacement,  // a converter's output: a malformed or out-of-range form is U+FFFD
};

// text with every valid UTF-8 sequence kept as it is and everything else
// (overlong forms, surrogates, code points above U+10FFFF, stray bytes)
// turned into valid UTF-8 as how says.
CString ValidUtf8(const CString& text, InvalidBytes how);
// Whether text is well-formed UTF-8 throughout.
bool IsValidUtf8(const CString& text);

// What another program said, fit to show in one of this program's lines:
// its first line only, with control characters (C0, DEL, C1), terminal
// escape sequences and bytes that are not UTF-8 removed, cut to maxBytes on
// a character boundary.
CString ShownLine(const CString& text, std::size_t maxBytes);

// The longest start of valid UTF-8 text that fits in maxBytes and ends on a
// character boundary.
CString CutToLength(const CString& text, std::size_t maxBytes);

}  // namespace text
