/*
 * Reads the program's clock and formats local time; text that does not fit the buffer comes back
 * empty.
 */
#include "platform/afx/Time.h"

#include "platform/clock/Clock.h"

CTime CTime::GetCurrentTime() {
    return CTime(clk::Get().WallTime());
}

CString CTime::Format(const char* format) const {
    std::tm local{};
    localtime_r(&m_time, &local);
    char text[128];
    std::size_t n = std::strftime(text, sizeof text, format ? format : "", &local);
    return CString(text, n);
}
