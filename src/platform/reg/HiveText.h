// The hive file, in the style of the registry's export files:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Kelvane Software\QuorLine]
//   "LimitedTime"=dword:0000003c
//   "Name"="text with \\ \" \r \n \t and \x01 escaped"
//   "Blob"=hex(3):00,ff
//
// One section per key (parents included), one value a line. Texts are stored
// as their bytes, only control bytes escaped. The default value's name is @.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reg/Hive.h"

namespace reg {

std::string FormatHive(const Hive& hive);
// The same text in pieces, one a key, formatting again only the keys changed
// since the last time (a write to a big hive changes a few values of one
// key). The pieces are the hive's own until it changes again.
std::vector<std::string_view> FormatChangedHive(Hive& hive);

// The hive a text holds, or nothing when the text is not a hive file; then
// *error says where and why. Beside what FormatHive writes it accepts what
// other tools write: CR LF line ends, a UTF-8 byte order mark, ';' comments,
// "hex:" for binary data, hex data continued over lines with a backslash,
// and sections whose parents are missing.
std::optional<Hive> ParseHive(std::string_view text, std::string* error);

}  // namespace reg
