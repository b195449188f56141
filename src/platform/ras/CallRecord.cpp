/*
 * Turns a CallRecord into text and back. FormatRecord lists the fields and has FormatFields write
 * them under kKind; ParseRecord has ParseFields take the text apart under the same kind, then
 * checks each value by its key, in whatever order they come. One bad value gives no record at all
 * instead of a half-filled one. StateName is separate: it gives a state's name, while the record
 * holds its number.
 */
#include "platform/ras/CallRecord.h"

#include <charconv>

#include "platform/ras/StateText.h"

namespace ras {

namespace {

constexpr const char* kKind = "quorline-ras call 1";
constexpr const char* kKeptPrefix = "line.";

template <class T>
bool ToNumber(const std::string& text, T* out) {
    // The whole text must be the number: "12" passes, while "", " 12", "12x" and a value too large
    // for T fail.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FormatRecord(const CallRecord& r) {
    Fields f = {
        {"handle", std::to_string(r.handle)},
        {"seq", std::to_string(r.seq)},
        {"entry", r.entry},
        {"number", r.number},
        {"state", std::to_string(static_cast<DWORD>(r.state))},
        {"error", std::to_string(r.error)},
        {"releasing", r.releasing ? "1" : "0"},
        {"started", std::to_string(r.started)},
        {"connected", std::to_string(r.connected)},
        {"drop-at", std::to_string(r.dropAt)},
    };
    // The prefix keeps these apart from the record's own fields: a kept "state" is written as
    // "line.state" and read back as "state".
    for (const auto& [key, value] : r.kept) f.emplace_back(kKeptPrefix + key, value);
    return FormatFields(kKind, f);
}

std::optional<CallRecord> ParseRecord(const std::string& text) {
    Fields fields;
    if (!ParseFields(text, kKind, &fields)) return std::nullopt;
    CallRecord r;
    // Counts handle, entry and state. Other fields may be absent and then keep the defaults of
    // CallRecord.
    int seen = 0;
    for (const auto& [key, value] : fields) {
        bool ok = true;
        DWORD state = 0;
        int flag = 0;
        if (key == "handle") {
            ok = ToNumber(value, &r.handle) && r.handle != 0;
            ++seen;
        } else if (key == "seq") {
            ok = ToNumber(value, &r.seq);
        } else if (key == "entry") {
            r.entry = value;
            // The entry name may not be empty, unlike the number below; both have an upper length.
            ok = !value.empty() && value.size() <= RAS_MaxEntryName;
            ++seen;
        } else if (key == "number") {
            r.number = value;
            ok = value.size() <= RAS_MaxPhoneNumber;
        } else if (key == "state") {
            // Only numbers of known states pass, so the cast below gives a state that StateName
            // has a name for. A number in a gap between the ranges fails the record.
            ok = ToNumber(value, &state) && (state <= RASCS_Projected ||
                                             (state >= RASCS_Interactive && state <= RASCS_PasswordExpired) ||
                                             state == RASCS_Connected || state == RASCS_Disconnected);
            r.state = static_cast<RASCONNSTATE>(state);
            ++seen;
        } else if (key == "error") {
            ok = ToNumber(value, &r.error);
        } else if (key == "releasing") {
            ok = ToNumber(value, &flag);
            // FormatRecord writes 1 or 0, but any number other than 0 reads as true.
            r.releasing = flag != 0;
        } else if (key == "started") {
            ok = ToNumber(value, &r.started);
        } else if (key == "connected") {
            ok = ToNumber(value, &r.connected);
        } else if (key == "drop-at") {
            ok = ToNumber(value, &r.dropAt);
        } else if (key.rfind(kKeptPrefix, 0) == 0) {
            // 5 is the length of "line.", so the two must change together. A key that comes twice
            // keeps its last value.
            r.kept[key.substr(5)] = value;
        }  // fields of a later version are passed over
        if (!ok) return std::nullopt;
    }
    // A text with just a handle and a state ends at 2 and gives no record.
    if (seen != 3) return std::nullopt;
    return r;
}

std::string StateName(RASCONNSTATE state) {
    // Indexed by the state's number, so the order must follow RASCONNSTATE from 0 up to
    // RASCS_Projected without a gap.
    static const char* const kNames[] = {
        "OpenPort",
        "PortOpened",
        "ConnectDevice",
        "DeviceConnected",
        "AllDevicesConnected",
        "Authenticate",
        "AuthNotify",
        "AuthRetry",
        "AuthCallback",
        "AuthChangePassword",
        "AuthProject",
        "AuthLinkSpeed",
        "AuthAck",
        "ReAuthenticate",
        "Authenticated",
        "PrepareForCallback",
        "WaitForModemReset",
        "WaitForCallback",
        "Projected",
    };
    if (state <= RASCS_Projected) return kNames[state];
    // The remaining states lie far above the table, so each is named by itself.
    switch (state) {
        case RASCS_Interactive:
            return "Interactive";
        case RASCS_RetryAuthentication:
            return "RetryAuthentication";
        case RASCS_CallbackSetByCaller:
            return "CallbackSetByCaller";
        case RASCS_PasswordExpired:
            return "PasswordExpired";
        case RASCS_Connected:
            return "Connected";
        case RASCS_Disconnected:
            return "Disconnected";
        default:
            // A state without a name here is shown as its number.
            return std::to_string(static_cast<DWORD>(state));
    }
}

}  // namespace ras
