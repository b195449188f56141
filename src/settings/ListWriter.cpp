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
    for (int position = 1; position <= limit; ++position) {
        CString name = ListValueName(stem, position);
        if (!reg.ReadString(name.c_str()).empty()) reg.WriteString(name.c_str(), CString());
    }
    int written = 0;
    for (const CString& line : lines) {
        if (written == limit || line.empty()) break;
        reg.WriteString(ListValueName(stem, ++written).c_str(), line);
    }
    return written;
}
