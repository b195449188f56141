// Lists in the settings (the launch list, the server list): values named by a
// stem and a position in decimal, "launch1" to "launch17", written
// contiguously from position 1 so that a reader can stop at the first empty
// value. Nothing is ever deleted; an entry no longer wanted becomes empty.
#pragma once

#include <vector>

#include "platform/afx/String.h"

class CRegistry;

// The value name of a list entry: stem followed by position ("server12").
CString ListValueName(const char* stem, int position);

// Reads stem1, stem2, ... until the first empty value or after stem<limit>.
std::vector<CString> ReadList(CRegistry& reg, const char* stem, int limit);

// Stores lines from position 1 on, stopping at the first empty line or after
// the limit, and empties every later entry up to stem<limit + 1>; an entry that
// already holds its new value is not written again. Returns how many lines
// were stored; lines past the limit are not stored and the caller tells the
// user.
int WriteList(CRegistry& reg, const char* stem, int limit, const std::vector<CString>& lines);
