// Dial events: the texts that the dial notification hands to the main window,
// and the classes of those texts that decide what the window does next.
#pragma once

#include <functional>
#include <optional>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

inline constexpr const char kConnectedEvent[] = "Connected";

// The platform's text for a Remote Access error code (RasGetErrorStringA):
// TRUE with the text, FALSE when it has none.
using PlatformErrorText = std::function<BOOL(DWORD code, CString& text)>;

// "Undefined RAS Dial Error (<code>)."
CString UndefinedDialErrorText(DWORD code);

// The platform's text for the code, or the undefined-error text when it has
// none (or an empty one), so a failure is never reported as nothing.
CString DialErrorText(DWORD code, const PlatformErrorText& platformText);

struct DialEvent {
    CString text;
    BOOL hangUp = FALSE;  // a failed call: hang its handle up before handing over
};

// What one notification hands over: nothing for a notification that is
// neither the connection nor a failure, and nothing for the user's own
// hang-up (631). Listed codes get the program's own texts, others the
// platform's.
std::optional<DialEvent> DialEventFor(DWORD state, DWORD error, const PlatformErrorText& platformText);

enum class EventClass { Connected, NoDialTone, Redial, Empty, Other };

// Exact, case-sensitive.
EventClass ClassifyEvent(const CString& event);
