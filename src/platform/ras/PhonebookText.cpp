/*
 * Splits phonebook text into lines and hands each section and key to the caller's callbacks as it
 * is met. Whether a key is accepted depends on the last section line, remembered in inSection. A
 * line that leaves a reason in why is added to the problems, and parsing goes on with the next
 * one.
 */
#include "platform/ras/PhonebookText.h"

#include <unordered_map>

#include "platform/ras/RasApi.h"

namespace ras {

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

namespace {

// For example, "init = AT;X ; note" becomes "init = AT;X": the first ';' follows a letter, the
// second a blank.
std::string StripComment(const std::string& line) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') return {};
    for (size_t i = 1; i < t.size(); ++i)
        if ((t[i] == '#' || t[i] == ';') && (t[i - 1] == ' ' || t[i - 1] == '\t'))
            return Trim(t.substr(0, i));
    return t;
}

}  // namespace

void ParsePhonebookText(const std::string& text,
                        const std::function<void(const std::string&, std::size_t)>& section,
                        const std::function<bool(const std::string&, const std::string&, std::string*)>& key,
                        std::vector<std::string>* problems) {
    std::unordered_map<std::string, std::size_t> names;  // a file may hold many thousands of sections
    bool inSection = false;
    size_t pos = 0;
    for (int number = 1; pos < text.size(); ++number) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = StripComment(text.substr(pos, end - pos));
        // For a last line without a newline this lies past the end of the text, which ends the
        // loop.
        pos = end + 1;
        if (line.empty()) continue;
        std::string why;
        if (line.front() == '[') {
            // A lone "[" does not end in ']', so substr sees at least two characters and the
            // length cannot wrap below zero.
            const std::string name =
                line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : std::string();
            // Cleared before the name is checked, so keys under a bad header are refused instead
            // of joining the entry before it.
            inSection = false;
            if (line.back() != ']') {
                why = "a section needs a closing ]";
            } else if (name.empty() || name.size() > RAS_MaxEntryName) {
                why = "an entry name must have 1 to 256 characters";
            } else {
                inSection = true;
                // The size is taken before the insertion, so the sections a, b, a get the indexes
                // 0, 1, 0.
                const auto [it, fresh] = names.try_emplace(name, names.size());
                section(name, it->second);
                if (!fresh) why = "entry \"" + name + "\" is defined twice; its lines here join the first";
            }
        } else if (const size_t eq = line.find('='); eq == std::string::npos) {
            why = "expected [entry] or key = value";
        } else if (!inSection) {
            why = "a key outside an entry";
        } else {
            // Split at the first '=', so "a = b=c" has the value "b=c". The result of key is not
            // used here: only a text in why makes a problem.
            key(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), &why);
        }
        // The number counts blank and comment lines too, so it matches the line in an editor.
        if (!why.empty() && problems) problems->push_back("line " + std::to_string(number) + ": " + why);
    }
}

}  // namespace ras
