// Number-list files: plain text, one or more phone numbers a line (numbers on
// a line separated by spaces), blank lines ignored. Export writes lines ended
// by CR LF; import puts every number it reads into the normal numbers.
#pragma once

#include "platform/afx/String.h"

class CStdioFile;

namespace numberlist {

// Adds the numbers of one line read from a file to normal, each followed by
// CR LF. White space around the line and around each number goes; only
// spaces separate numbers (a tab inside a line stays part of its number).
void AppendLine(const CString& line, CString* normal);

// Every number of an open file, one a line each ended by CR LF, as Import
// puts them into the normal numbers; empty when the file holds none.
CString ReadNumbers(CStdioFile& file);

// The file's text: the normal numbers, then each super number set.
CString ExportText(const CString& normal, const CString& super1, const CString& super2,
                   const CString& super3);

// The path written for a name chosen in the save dialog: ".txt" added unless
// the name ends with it in any case; the rest is kept as chosen.
CString ExportPath(const CString& chosen);

}  // namespace numberlist
