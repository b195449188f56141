// What the program and its tests may ask of the window timers.
#pragma once

#include <vector>

#include "platform/win/WinTypes.h"

namespace win {
// Makes SetTimer fail for that id (as when the system runs out of timers).
void FailTimer(UINT_PTR id, bool fail = true);
// The ids of the window's running timers, in order.
std::vector<UINT_PTR> RunningTimers(HWND hWnd);
// The period of a running timer, or -1.
long TimerPeriod(HWND hWnd, UINT_PTR id);
}  // namespace win
