// The text form of the service's state files: a first line naming the kind
// of file, then one "key=value" line per field. Bytes that would break a
// line or the split ('=', '\', control bytes) are written as \xHH.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ras {

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string FormatFields(const std::string& kind, const Fields& fields);
// False when the text is not a file of that kind or a line does not parse.
bool ParseFields(const std::string& text, const std::string& kind, Fields* fields);

}  // namespace ras
