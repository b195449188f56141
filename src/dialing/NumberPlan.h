// The phone-number plan: the normal numbers and the super numbers behind the
// prefix, in the order the dial cycle tries them, and the choice of the next
// entry. The tables are CMainDlg's fixed arrays m_normal and m_plan.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

inline constexpr int kPlanSize = 999;
using PlanTable = CString[kPlanSize];

// Logged once by the caller after a rebuild that had to leave numbers out.
inline constexpr const char kPlanTruncatedMessage[] = "Only the first 999 numbers of the plan are dialled.";

// The Numbers settings as read.
struct PlanSettings {
    CString normal;  // normal numbers, lines separated by CR LF
    CString super[3];
    CString prefix;
    BOOL retry = FALSE;
    CString after;  // its leading whole number; 0 when it has none
};

// Rebuilds both tables from the settings; entries after the last number are
// empty. Returns TRUE when numbers beyond the 999 entries of a table were
// left out (the first 999 keep their order).
BOOL BuildNumberPlan(const PlanSettings& settings, PlanTable& normal, PlanTable& plan);

// Moves index on to the next entry, back to 0 past the last entry or on an
// empty one, and returns that entry: empty only when the whole plan is.
CString NextNumber(const PlanTable& plan, int& index);
