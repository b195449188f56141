// One call of the service as its state file holds it. Every process that
// uses the line reads these; times are wall-clock seconds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/ras/RasApi.h"

namespace ras {

struct CallRecord {
    HRASCONN handle = 0;
    std::uint64_t seq = 0;  // order of dialling, for the listings
    std::string entry;
    std::string number;  // as dialled
    RASCONNSTATE state = RASCS_OpenPort;
    DWORD error = 0;         // the outcome of a failed call, or why a connection dropped
    bool releasing = false;  // hung up; the port is being released
    std::int64_t started = 0;
    std::int64_t connected = 0;
    std::int64_t dropAt = 0;                  // when the line drops by itself; 0: never
    std::map<std::string, std::string> kept;  // the line's own texts (a backend's process, say)

    bool inProgress() const { return !releasing && error == 0 && state < RASCS_Connected; }
    bool failed() const { return !releasing && error != 0 && state < RASCS_Connected; }
};

std::string FormatRecord(const CallRecord& record);
std::optional<CallRecord> ParseRecord(const std::string& text);

// The name of a state as the tool shows it ("Connected", "ConnectDevice").
std::string StateName(RASCONNSTATE state);

}  // namespace ras
