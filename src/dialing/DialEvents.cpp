#include "dialing/DialEvents.h"

namespace {

constexpr DWORD kStateConnected = 0x2000;                // RASCS_Connected
constexpr DWORD kUserDisconnection = 631;                // our own hang-up: not an event
constexpr const char kLineBusy[] = "The line is busy.";  // the platform's text for 676

struct EventText {
    DWORD code;
    const char* text;
    EventClass eventClass;
};

const EventText kEventTexts[] = {
    {692, "Hardware failure or no dial tone.", EventClass::NoDialTone},
    {680, "There is no dial tone.", EventClass::NoDialTone},
    {629, "Disconnect by remote server.", EventClass::Redial},
    {635, "Unknown error.", EventClass::Redial},
    {638, "The request has timed out.", EventClass::Redial},
    {645, "Internal authentication error.", EventClass::Redial},
    {650, "The Remote Access server is not responding.", EventClass::Redial},
    {678, "There is no answer.", EventClass::Redial},
};

}  // namespace

CString UndefinedDialErrorText(DWORD code) {
    return afx::Format("Undefined RAS Dial Error (%ld).", static_cast<long>(code));
}

CString DialErrorText(DWORD code, const PlatformErrorText& platformText) {
    CString text;
    if (!platformText || !platformText(code, text) || text.empty()) text = UndefinedDialErrorText(code);
    return text;
}

std::optional<DialEvent> DialEventFor(DWORD state, DWORD error, const PlatformErrorText& platformText) {
    if (state == kStateConnected) return DialEvent{kConnectedEvent, FALSE};
    if (error == 0 || error == kUserDisconnection) return std::nullopt;
    DialEvent event{DialErrorText(error, platformText), TRUE};
    for (const EventText& entry : kEventTexts) {
        if (entry.code == error) event.text = entry.text;
    }
    return event;
}

EventClass ClassifyEvent(const CString& event) {
    if (event.empty()) return EventClass::Empty;
    if (event == kConnectedEvent) return EventClass::Connected;
    if (event == kLineBusy) return EventClass::Redial;
    for (const EventText& entry : kEventTexts) {
        if (event == entry.text) return entry.eventClass;
    }
    return EventClass::Other;
}
