// CTime: a moment of local time, read from the program's clock (so the test
// clock moves it too).
#pragma once

#include <ctime>

#include "platform/afx/String.h"

class CTime {
  public:
    explicit CTime(std::time_t time = 0) : m_time(time) {}
    static CTime GetCurrentTime();
    // strftime's format, in local time.
    CString Format(const char* format) const;
    std::time_t GetTime() const { return m_time; }

  private:
    std::time_t m_time;
};
