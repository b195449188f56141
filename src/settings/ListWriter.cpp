#include "settings/ListWriter.h"

#include "settings/Registry.h"

CString ListValueName(const char* stem, int position) {
    return stem + afx::Decimal(position);
}

std::vector<CString> ReadList(CRegistry& reg, const char* stem, int limit) {
    std::vector<CString> lines;
    for (int position = 1; position <= limit; ++position) {
        CString line = reg.ReadString(ListValueName(stem, position).c_str());
        if (line.empty()) break;
        lines.push_back(std::move(line));
    }
    return lines;
}

int WriteList(CRegistry& reg, const char* stem, int limit, const std::vector<CString>& lines) {
    // The stored list ends as if every entry had been emptied and the lines
    // written from position 1; only the entries that change are written.
    int count = 0;
    while (count < limit && count < static_cast<int>(lines.size()) && !lines[count].empty()) ++count;
    // The first position past the limit too: a value another tool put there
    // would tell the pages at every opening that the list is too long.
    for (int position = 1; position <= limit + 1; ++position) {
        CString name = ListValueName(stem, position);
        const CString& wanted = position <= count ? lines[position - 1] : CString();
        if (reg.ReadString(name.c_str()) != wanted) reg.WriteString(name.c_str(), wanted);
    }
    return count;
}
