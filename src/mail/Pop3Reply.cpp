/*
 * Picks message counts, sizes and listing entries out of single POP3 reply lines; nothing is sent
 * or received here. The readers move a position along the line, skip blanks and take digits
 * through ReadNumber, which stops before a value passes its limit. Sizes are handed back as their
 * digits in text, with an empty string for no size. No state is kept between calls.
 */
#include "mail/Pop3Reply.h"

#include <cstdint>

namespace pop3 {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads the digits at pos into value, which stays within limit; false when
// there are none or they go past it (pos then stops at the first digit that
// does not fit).
bool ReadNumber(const CString& s, size_t& pos, unsigned long long limit, unsigned long long& value) {
    size_t start = pos;
    value = 0;
    for (; pos < s.size() && IsDigit(s[pos]); ++pos) {
        const unsigned digit = static_cast<unsigned>(s[pos] - '0');
        // Tested before multiplying, so value cannot wrap. With limit 2147483647 and value
        // 214748364, digit 7 passes (2147483640 / 10 = 214748364) and digit 8 fails (2147483639 /
        // 10 = 214748363).
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return pos > start;
}

// Whether the digits of text from start to end are a size: a number that
// fits 64 bits unsigned (so at most 20 digits).
bool IsSize(const CString& text, size_t start, size_t end) {
    // The length test also refuses a long run of leading zeros, even though its value would fit.
    if (end <= start || end - start > kLongestSize) return false;
    size_t pos = start;
    unsigned long long value = 0;
    return ReadNumber(text, pos, UINT64_MAX, value) && pos == end;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

BOOL ReadStatCount(const CString& reply, int& count) {
    size_t pos = 0;
    while (pos < reply.size() && !IsBlank(reply[pos])) ++pos;
    if (pos == reply.size()) return TRUE;
    while (pos < reply.size() && IsBlank(reply[pos])) ++pos;
    unsigned long long value = 0;
    size_t start = pos;
    // ReadNumber fails both without digits and on overflow. Only overflow has moved pos, since a
    // first digit is always within this limit; without digits value is 0, which becomes the count.
    if (!ReadNumber(reply, pos, INT32_MAX, value) && pos > start) return FALSE;
    count = static_cast<int>(value);
    return TRUE;
}

CString SizeBeforeOctets(const CString& statusLine) {
    CString lower;
    // Lowered one character for one, so a position found in lower is valid in statusLine too.
    for (char c : statusLine) lower += Lower(c);
    for (size_t at = lower.find("octets"); at != CString::npos; at = lower.find("octets", at + 1)) {
        size_t end = at;
        while (end > 0 && IsBlank(statusLine[end - 1])) --end;
        size_t start = end;
        while (start > 0 && IsDigit(statusLine[start - 1])) --start;
        // No digits before this "octets", so the next one is tried; the first that has digits
        // decides the result.
        if (start == end) continue;
        // "-12 octets" or "1.5 octets" gives no size, not the digits after the mark.
        if (start > 0 &&
            (statusLine[start - 1] == '-' || statusLine[start - 1] == '+' || statusLine[start - 1] == '.'))
            return CString();
        return IsSize(statusLine, start, end) ? statusLine.substr(start, end - start) : CString();
    }
    return CString();
}

CString SizeFromList(const CString& reply, int message) {
    if (!IsPositive(reply) || reply.size() < 4 || !IsBlank(reply[3])) return CString();
    size_t pos = 3;
    while (pos < reply.size() && IsBlank(reply[pos])) ++pos;
    unsigned long long number = 0;
    // For message 2, "+OK 2 1234" passes here and gives "1234"; a reply naming another message
    // gives nothing.
    if (!ReadNumber(reply, pos, INT32_MAX, number) || static_cast<long long>(number) != message)
        return CString();
    if (pos >= reply.size() || !IsBlank(reply[pos])) return CString();
    while (pos < reply.size() && IsBlank(reply[pos])) ++pos;
    size_t start = pos;
    while (pos < reply.size() && IsDigit(reply[pos])) ++pos;
    if (!IsSize(reply, start, pos)) return CString();
    for (size_t i = pos; i < reply.size(); ++i) {
        if (!IsBlank(reply[i])) return CString();  // "size" must be the whole of it
    }
    return reply.substr(start, pos - start);
}

BOOL ReadListingLine(const CString& line, int& message, CString& rest) {
    size_t pos = 0;
    unsigned long long number = 0;
    // Zero is refused because CPop3Client::ReadListing uses message - 1 as an index; it checks the
    // upper bound itself.
    if (!ReadNumber(line, pos, INT32_MAX, number) || number == 0) return FALSE;
    if (pos >= line.size() || !IsBlank(line[pos])) return FALSE;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // The cast keeps bytes from 0x80 up from comparing as negative, and so ending the word, where
    // char is signed.
    size_t end = pos;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 0x20 && line[end] != 0x7F) ++end;
    if (end == pos) return FALSE;
    for (size_t i = end; i < line.size(); ++i) {
        if (!IsBlank(line[i])) return FALSE;
    }
    message = static_cast<int>(number);
    rest = line.substr(pos, end - pos);
    return TRUE;
}

BOOL IsSizeText(const CString& text) {
    return IsSize(text, 0, text.size());
}

BOOL IsPositive(const CString& statusLine) {
    return statusLine.compare(0, 3, "+OK") == 0;
}
BOOL IsNegative(const CString& statusLine) {
    return statusLine.compare(0, 4, "-ERR") == 0;
}

}  // namespace pop3
