/*
 * Keeps the service's error codes in one constant table and searches it from the top, either by
 * code or by outcome word. A row with an outcome word also has the stage at which the simulated
 * line returns it; rows without a word have Stage::None, and the two columns must stay in step.
 * Both lookups return a pointer into the table, which lives as long as the program, so callers
 * neither free nor copy the row. Codes and words are unique, so the order of the rows does not
 * affect a result.
 */
#include "platform/ras/RasErrors.h"

namespace ras {

namespace {

// 676 keeps the exact wording callers compare against; the rest are ours.
const ErrorInfo kErrors[] = {
    {ERROR_INVALID_HANDLE, nullptr, Stage::None, "There is no call or connection behind this handle."},
    {ERROR_INVALID_PARAMETER, nullptr, Stage::None,
     "A parameter given to the Remote Access service is not valid."},
    {ERROR_BUFFER_TOO_SMALL, nullptr, Stage::None, "The buffer given is too small for the answer."},
    {ERROR_BUFFER_INVALID, nullptr, Stage::None,
     "A text given to the Remote Access service is longer than its field."},
    {ERROR_CANNOT_OPEN_PHONEBOOK, nullptr, Stage::None,
     "The phonebook or the line's state cannot be opened."},
    {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, nullptr, Stage::None, "The phonebook entry cannot be found."},
    {ERROR_PORT_DISCONNECTED, "remote-disconnect", Stage::Authentication,
     "The remote computer ended the connection."},
    {ERROR_USER_DISCONNECTION, nullptr, Stage::None, "The call was hung up."},
    {ERROR_INVALID_SIZE, nullptr, Stage::None,
     "A structure given to the Remote Access service has the wrong size."},
    {ERROR_PORT_NOT_AVAILABLE, nullptr, Stage::None, "The port is in use by another call of this entry."},
    {ERROR_UNKNOWN, "unknown", Stage::Authentication, "An unknown error happened on the line."},
    {ERROR_REQUEST_TIMEOUT, "timeout", Stage::Authentication, "The server did not answer in time."},
    {ERROR_AUTH_INTERNAL, "auth-error", Stage::Authentication,
     "The server failed inside while it checked the user name and password."},
    {ERROR_SERVER_NOT_RESPONDING, "not-responding", Stage::Authentication,
     "The dial-up server does not respond."},
    {ERROR_LINE_BUSY, "busy", Stage::Device, "The line is busy."},
    {ERROR_NO_ANSWER, "no-answer", Stage::Device, "Nobody answered the call."},
    {ERROR_NO_DIALTONE, "no-dialtone", Stage::Device, "The modem hears no dial tone."},
    {ERROR_AUTHENTICATION_FAILURE, nullptr, Stage::None, "The server refused the user name or the password."},
    {ERROR_HARDWARE_FAILURE, "hardware-failure", Stage::Device,
     "The modem or its port reports a hardware failure."},
    {ERROR_PORT_ALREADY_OPEN, nullptr, Stage::None, "The modem's device is in use by another program."},
    {ERROR_DEVICE_DOES_NOT_EXIST, nullptr, Stage::None,
     "The modem's device does not exist: see device in pppd-line.conf."},
    {ERROR_DEVICE_NOT_PERMITTED, nullptr, Stage::None,
     "The modem's device cannot be opened: the user must be in the group dialout."},
    {ERROR_BAD_DIAL_STRING, nullptr, Stage::None,
     "The number or a modem string holds characters the modem may not be sent."},
    {ERROR_PPP_NO_KERNEL_SUPPORT, nullptr, Stage::None,
     "pppd finds no PPP support in the kernel (/dev/ppp is missing)."},
    {ERROR_PPP_BAD_OPTIONS, nullptr, Stage::None,
     "pppd refuses its options: see the provider's file under /etc/ppp/peers and the system log."},
    {ERROR_PPP_NOT_PRIVILEGED, nullptr, Stage::None,
     "pppd refuses the options as not privileged: the user must be in the group dip."},
    {ERROR_PPP_PEER_NEEDS_NOAUTH, nullptr, Stage::None,
     "pppd asks the server to authenticate itself: the provider's file under /etc/ppp/peers needs noauth."},
    {ERROR_PPP_CANNOT_RUN, nullptr, Stage::None,
     "pppd cannot be run: install ppp, and the user must be in the group dip."},
    {ERROR_PPP_FAILED, nullptr, Stage::None,
     "pppd ended before the link came up; its messages are in the system log."},
    {ERROR_SUPERVISOR_CANNOT_RUN, nullptr, Stage::None,
     "The line's supervisor (quorline-ppp-supervisor) cannot be started."},
    {ERROR_PORT_STALE_LOCK, nullptr, Stage::None,
     "The modem's lock file is left over from a program that has ended and belongs to another user: root "
     "must remove it (the message on standard error names it)."},
};

}  // namespace

// For 676 this gives the row with the word "busy" and Stage::Device. Rows without an outcome word
// are found here as well, which is how the codes of the pppd line get their texts.
const ErrorInfo* FindError(DWORD code) {
    for (const auto& e : kErrors)
        if (e.code == code) return &e;
    // Success has no row, so code 0 ends here too; test the result before reading its text.
    return nullptr;
}

// The reverse direction: "no-answer" leads to the row of 678. The word must match exactly,
// including case. Codes without a word, such as 691 for a refused password, cannot be reached this
// way.
const ErrorInfo* FindOutcome(std::string_view word) {
    // The null test has to come before the comparison: comparing a string_view with a null pointer
    // would read through it, and many rows have no word.
    for (const auto& e : kErrors)
        if (e.outcome && word == e.outcome) return &e;
    return nullptr;
}

}  // namespace ras
