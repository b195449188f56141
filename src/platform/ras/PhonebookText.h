// The text form every line's phonebook file shares: one "[entry]" section
// per entry, in phonebook order, and "key = value" lines in it. A comment
// starts with '#' or ';' at the start of a line or after a blank, so quotes
// and ';' inside a value (a modem's set-up string) are kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ras {

// Reads the text: section(name) at each "[name]" line (a name met again
// stands for the same entry: its lines join the first), and key(key, value,
// &why) for each line in a section, false when the line does not count. A
// line that does not parse is skipped and told in *problems as "line N:
// reason", in the file's order.
void ParsePhonebookText(const std::string& text, const std::function<void(const std::string&)>& section,
                        const std::function<bool(const std::string&, const std::string&, std::string*)>& key,
                        std::vector<std::string>* problems);

}  // namespace ras
