// Conversion of text in a named character set to UTF-8, the program's own
// encoding, through the system's converter.
#pragma once

#include <string>

namespace text {

// Converts bytes written in charset (a name such as "ISO-8859-1",
// "windows-1252" or "KOI8-R", in any letter case) to UTF-8 into out. False,
// with out untouched, when the set is unknown or the bytes are not valid text
// in it. What it gives is always well-formed UTF-8: a value the set can
// hold but Unicode cannot (UCS-4 above U+10FFFF) is U+FFFD.
bool ToUtf8(const std::string& charset, const std::string& bytes, std::string& out);

}  // namespace text
