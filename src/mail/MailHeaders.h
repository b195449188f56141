// Reading the header block of a message: finding a header, unfolding it and
// turning encoded words into UTF-8, so that a sender or a subject can be shown
// on one line of a summary.
#pragma once

#include <cstddef>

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
// The result is valid UTF-8 whatever the value held: raw 8-bit text that is
// not UTF-8 is read as Latin-1.
CString DecodeEncodedWords(const CString& value);
// How many characters the decoding done on this thread so far has searched
// through: its cost, which must grow in step with the length of what is
// decoded, counted so that this can be checked without a clock.
size_t DecodeSteps();

// Every control byte (CR, LF, NUL, tab, DEL, ...) and every other character
// that breaks a line (U+0085, U+2028, U+2029) becomes a blank.
CString BlankControls(CString text);

// The most a shown header keeps, in bytes: a summary line holds a sender and
// a subject, not a megabyte a sender chose to write.
constexpr size_t kLongestShown = 256;

// The header as it is shown: found, decoded, made one line without blanks
// at either end and cut to kLongestShown on a character boundary; empty when
// there is none.
CString HeaderText(const CString& text, const char* name);
// HeaderText for count names at once (names that differ, letter case
// aside), into shown[0] .. shown[count - 1]: the header block is read once.
void HeaderTexts(const CString& text, const char* const* names, size_t count, CString* shown);

}  // namespace mail
