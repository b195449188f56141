// The file dialogs' filters, written the platform's way, on the toolkit's
// dialog.
#pragma once

#include <vector>

#include "platform/afx/String.h"

class QFileDialog;

namespace afx {

// Gives dialog the filters ("description|patterns" pairs) in order, the
// first one chosen. Programs here carry no ".exe": the filter of "*.EXE"
// lists the files that may be run, whatever their names, and every folder.
void SetFileFilters(QFileDialog& dialog, const std::vector<CString>& filters);

}  // namespace afx
