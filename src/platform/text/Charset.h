// Conversion of text in a named character set to UTF-8, the program's own
// encoding, through the system's converter.
#pragma once

#include <string>

namespace text {

// Converts bytes written in charset (a name such as "ISO-8859-1",
// "windows-1252" or "KOI8-R", in any letter case) to UTF-8 into out. False,
// with out untouched, when the set is unknown or the bytes are not valid text
// in it.
bool ToUtf8(const std::string& charset, const std::string& bytes, std::string& out);

// The same, except that values above U+10FFFF (which some sets hold and the
// converter writes in the old five- and six-byte forms) do not fail: they
// stay in out as converted, for a caller that replaces them itself.
bool ToUtf8KeepingOldForms(const std::string& charset, const std::string& bytes, std::string& out);

}  // namespace text
