/*
 * Reads the shown text back as the counter's only state, adds a second and writes it out again.
 */
#include "dialing/ElapsedCounter.h"

#include <charconv>
#include <limits>

namespace {

// Digits only, no sign, no blanks; false for anything else or out of range.
bool ParseDigits(const char* first, const char* last, long long& value) {
    // from_chars would accept a minus sign, so the first character is checked here.
    if (first == last || *first < '0' || *first > '9') return false;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace

CString NextElapsed(const CString& elapsed) {
    long long minutes = 0;
    long long seconds = 0;
    const CString::size_type colon = elapsed.find(':');
    const char* text = elapsed.data();
    // The largest minute count restarts too, which keeps the carry below from overflowing.
    // One-digit seconds are accepted: "12:5" gives "12:06".
    if (colon == CString::npos || !ParseDigits(text, text + colon, minutes) ||
        !ParseDigits(text + colon + 1, text + elapsed.size(), seconds) || seconds > 59 ||
        minutes == std::numeric_limits<long long>::max()) {
        minutes = 0;
        seconds = 0;
    }
    if (++seconds == 60) {
        seconds = 0;
        ++minutes;
    }
    return afx::Decimal(minutes) + ":" + (seconds < 10 ? "0" : "") + afx::Decimal(seconds);
}
