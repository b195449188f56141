#include "dialing/NumberPlan.h"

#include <vector>

namespace {

// Appends to a packed table; FALSE when it is full.
class CPackedTable {
  public:
    explicit CPackedTable(PlanTable& table) : m_table(table) {
        for (CString& entry : m_table) entry.clear();
    }
    BOOL Add(const CString& entry) {
        if (m_count == kPlanSize) return FALSE;
        m_table[m_count++] = entry;
        return TRUE;
    }
    int Count() const { return m_count; }

  private:
    PlanTable& m_table;
    int m_count = 0;
};

// The super numbers with the gaps filled by copying from later ones; the
// block is as long as the last one that is set.
std::vector<CString> SuperBlock(const PlanSettings& settings) {
    CString s1 = settings.super[0];
    CString s2 = settings.super[1];
    const CString& s3 = settings.super[2];
    if (s1.empty()) s1 = s2;
    if (s1.empty()) s1 = s3;
    if (s2.empty()) s2 = s3;
    int n = !s3.empty() ? 3 : !s2.empty() ? 2 : !s1.empty() ? 1 : 0;
    const CString values[3] = {s1, s2, s3};
    std::vector<CString> block;
    for (int i = 0; i < n; ++i) block.push_back(settings.prefix + values[i]);
    return block;
}

}  // namespace

BOOL BuildNumberPlan(const PlanSettings& settings, PlanTable& normal, PlanTable& plan) {
    BOOL dropped = FALSE;
    CPackedTable normals(normal);
    CPackedTable entries(plan);

    // Lines end at a CR; the character after it (the LF of the pair) goes too.
    const CString& text = settings.normal;
    CString::size_type pos = 0;
    for (;;) {
        CString::size_type cr = text.find('\r', pos);
        CString number = text.substr(pos, cr == CString::npos ? CString::npos : cr - pos);
        if (!number.empty() && !normals.Add(settings.prefix + number)) {
            dropped = TRUE;
            break;
        }
        if (cr == CString::npos || cr + 2 >= text.size()) break;
        pos = cr + 2;
    }

    const std::vector<CString> block = SuperBlock(settings);
    const long long after = afx::ToNumber(settings.after);
    auto addBlock = [&] {
        for (const CString& entry : block) dropped |= !entries.Add(entry);
    };
    addBlock();
    for (int k = 0; k < normals.Count(); ++k) {
        if (settings.retry && !block.empty() && k > 0 && (after == 0 || k % after == 0)) addBlock();
        dropped |= !entries.Add(normal[k]);
    }
    return dropped;
}

CString NextNumber(const PlanTable& plan, int& index) {
    ++index;
    if (index < 0 || index >= kPlanSize || plan[index].empty()) index = 0;
    return plan[index];
}
