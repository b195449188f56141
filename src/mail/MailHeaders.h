// Reading the header block of a message: finding a header, unfolding it and
// turning encoded words into UTF-8, so that a sender or a subject can be shown
// on one line of a summary.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

namespace mail {

// The value of the first header called name (letter case aside) in the
// header block that opens text (lines ending in CR LF or LF; the block ends
// at the first empty line). Continuation lines are joined to their header and
// the blanks after the colon are dropped. FALSE, value untouched, when there
// is no such header.
BOOL FindHeader(const CString& text, const char* name, CString& value);

// Decodes the encoded words (=?charset?B?...?= and =?charset?Q?...?=) of a
// header value to UTF-8. Blanks between two encoded words go, as do the
// words' own delimiters; a word that cannot be decoded stays as written.
CString DecodeEncodedWords(const CString& value);

// Every control byte (CR, LF, NUL, tab, DEL, ...) becomes a blank.
CString BlankControls(CString text);

// The header as it is shown: found, decoded and made one line without blanks
// at either end; empty when there is none.
CString HeaderText(const CString& text, const char* name);

}  // namespace mail
