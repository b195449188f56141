// Reading the numbers out of POP3 status lines.
#pragma once

#include <cstddef>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

namespace pop3 {

// A size is a decimal number that fits 64 bits unsigned, so at most this
// many digits; anything longer is no size at all.
constexpr size_t kLongestSize = 20;

// The message count of a STAT reply: the decimal number after its first
// blank or tab (further blanks skipped; 0 when no digit follows). A reply
// without a blank or tab leaves count as it was. FALSE, count untouched, when
// the number does not fit a 32-bit signed integer.
BOOL ReadStatCount(const CString& reply, int& count);

// The size a status line gives as the digits just before "octets"
// ("+OK 1234 octets", "+OK message follows (1234 octets)"); empty when none,
// when the number is signed ("-12 octets") or when it is no size.
CString SizeBeforeOctets(const CString& statusLine);

// The size in a reply to "LIST message" ("+OK message size"); empty when the
// reply is anything else or the size does not fit.
CString SizeFromList(const CString& reply, int message);

// One line of a whole-mailbox LIST or UIDL listing, "message rest": the
// message number (from 1) and the rest, one word without blanks (a size, a
// unique id). FALSE when the line is not of that form.
BOOL ReadListingLine(const CString& line, int& message, CString& rest);

// Whether text is a size: digits that fit 64 bits unsigned.
BOOL IsSizeText(const CString& text);

// Whether a reply's status line begins with "+OK", or with "-ERR".
BOOL IsPositive(const CString& statusLine);
BOOL IsNegative(const CString& statusLine);

}  // namespace pop3
