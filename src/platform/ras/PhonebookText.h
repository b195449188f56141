// The text form every line's phonebook file shares: one "[entry]" section
// per entry, in phonebook order, and "key = value" lines in it. A comment
// starts with '#' or ';' at the start of a line or after a blank, so quotes
// and ';' inside a value (a modem's set-up string) are kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ras {

// s without blanks, tabs and CRs at its ends.
std::string Trim(const std::string& s);

// Reads the text: section(name, index) at each "[name]" line, where index
// counts the distinct names in order of their first section (a name met
// again stands for the same entry: its lines join the first), and key(key,
// value, &why) for each line in a section, false when the line does not
// count. A line that does not parse is skipped and told in *problems as
// "line N: reason", in the file's order. Time is linear in the text.
void ParsePhonebookText(const std::string& text,
                        const std::function<void(const std::string&, std::size_t)>& section,
                        const std::function<bool(const std::string&, const std::string&, std::string*)>& key,
                        std::vector<std::string>* problems);

// The entries of a phonebook text, one per distinct name: Entry has a
// member entry.name, and apply(&entry, key, value, &why) reads one line.
template <class Entry, class Apply>
std::vector<Entry> ParsePhonebookEntries(const std::string& text, Apply apply,
                                         std::vector<std::string>* problems) {
    std::vector<Entry> entries;
    Entry* current = nullptr;
    ParsePhonebookText(
        text,
        [&](const std::string& name, std::size_t index) {
            if (index == entries.size()) entries.emplace_back().entry.name = name;
            current = &entries[index];
        },
        [&](const std::string& k, const std::string& v, std::string* why) {
            return apply(current, k, v, why);
        },
        problems);
    return entries;
}

}  // namespace ras
