/*
 * Turns the text of number files into one number a line, and builds the text and path for an
 * export. ReadNumbers feeds each line to AppendLine, which splits it at spaces. ExportText and
 * ExportPath work on strings alone and leave the writing to the caller.
 */
#include "config/NumberList.h"

#include <cctype>

#include "platform/afx/File.h"

namespace numberlist {
namespace {
constexpr char kBlanks[] = " \t\r\n\v\f";

CString Trim(const CString& text) {
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == CString::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}
}  // namespace

void AppendLine(const CString& line, CString* normal) {
    CString rest = Trim(line);
    if (rest.empty()) return;
    // rest has no blank at either end, so no empty number is written: "12  34" gives 12, then Trim
    // takes the second space off before 34.
    for (std::size_t space; (space = rest.find(' ')) != CString::npos;) {
        *normal += rest.substr(0, space) + "\r\n";
        rest = Trim(rest.substr(space + 1));
    }
    *normal += rest + "\r\n";
}

CString ReadNumbers(CStdioFile& file) {
    CString normal;
    for (CString line; file.ReadString(line);) AppendLine(line, &normal);
    return normal;
}

CString ExportText(const CString& normal, const CString& super1, const CString& super2,
                   const CString& super3) {
    // If normal already ends in CR LF, a blank line follows it, which AppendLine skips on import.
    CString text = normal + "\r\n" + super1;
    if (!super1.empty()) text += "\r\n";
    text += super2;
    if (!super2.empty()) text += "\r\n";
    return text + super3;
}

CString ExportPath(const CString& chosen) {
    static constexpr char kExtension[] = ".txt";
    constexpr std::size_t n = sizeof kExtension - 1;
    // Tested first: for a shorter name the subtraction below would wrap round.
    bool has = chosen.size() >= n;
    for (std::size_t i = 0; has && i < n; ++i)
        has = std::tolower(static_cast<unsigned char>(chosen[chosen.size() - n + i])) == kExtension[i];
    return has ? chosen : chosen + kExtension;
}

}  // namespace numberlist
