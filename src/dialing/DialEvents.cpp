/*
 * Turns one notification into the text of an event, and later turns such a text back into a class.
 * Only the text passes between the two steps, so a class is found again only while the strings
 * compared in ClassifyEvent equal those DialEventFor hands out.
 */
#include "dialing/DialEvents.h"

#include "platform/ras/RasApi.h"

namespace {

// This code has no row in the table, so DialEventFor passes the platform's wording through, and a
// text worded differently falls to Other.
constexpr const char kLineBusy[] = "The line is busy.";  // the platform's text for ERROR_LINE_BUSY

struct EventText {
    DWORD code;
    const char* text;
    EventClass eventClass;
};

const EventText kEventTexts[] = {
    {ERROR_HARDWARE_FAILURE, "Hardware failure or no dial tone.", EventClass::NoDialTone},
    {ERROR_NO_DIALTONE, "There is no dial tone.", EventClass::NoDialTone},
    {ERROR_PORT_DISCONNECTED, "Disconnect by remote server.", EventClass::Redial},
    {ERROR_UNKNOWN, "Unknown error.", EventClass::Redial},
    {ERROR_REQUEST_TIMEOUT, "The request has timed out.", EventClass::Redial},
    {ERROR_AUTH_INTERNAL, "Internal authentication error.", EventClass::Redial},
    {ERROR_SERVER_NOT_RESPONDING, "The Remote Access server is not responding.", EventClass::Redial},
    {ERROR_NO_ANSWER, "There is no answer.", EventClass::Redial},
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
    // The connected state is tested first, so it wins even when an error code comes with it.
    if (state == RASCS_Connected) return DialEvent{kConnectedEvent, FALSE};
    if (error == 0) return std::nullopt;
    if (error == ERROR_USER_DISCONNECTION) return std::nullopt;  // our own hang-up: not an event
    // The platform is asked even for listed codes; a row of the table then replaces its answer.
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
