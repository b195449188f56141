#include "config/NumberList.h"

#include <cctype>

#include "platform/afx/File.h"

namespace numberlist {
namespace {
constexpr char kBlanks[] = " \t\r\n\v\f";
}  // namespace

void AppendLine(const CString& line, CString* normal) {
    // One pass over the line: a list written on one line is as quick as one
    // written a number a line.
    std::size_t at = line.find_first_not_of(kBlanks);
    if (at == CString::npos) return;
    const std::size_t end = line.find_last_not_of(kBlanks) + 1;
    for (;;) {
        const std::size_t space = line.find(' ', at);
        if (space == CString::npos || space >= end) {
            normal->append(line, at, end - at).append("\r\n");
            return;
        }
        normal->append(line, at, space - at).append("\r\n");
        at = line.find_first_not_of(kBlanks, space + 1);  // before end: the line ends in a non-blank
    }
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
