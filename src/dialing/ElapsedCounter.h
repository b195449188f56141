// The call-time counter of the main window: minutes (no leading zero), a colon
// and two-digit seconds.
#pragma once

#include "platform/afx/String.h"

// The counter one second later: "0:59" gives "1:00". A text that is not a
// counter (empty when idle, or anything else) counts from "0:00", so it
// gives "0:01".
CString NextElapsed(const CString& elapsed);
