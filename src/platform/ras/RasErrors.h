// The service's error codes in one table: each code's text for
// RasGetErrorStringA, the word that names it as an outcome of the simulated
// line, and the stage of a call at which that outcome comes back.
#pragma once

#include <string_view>

#include "platform/ras/RasApi.h"

namespace ras {

enum class Stage {
    None,            // not an outcome of a call
    Device,          // comes back while the modem connects
    Authentication,  // comes back once the modem is connected
};

struct ErrorInfo {
    DWORD code;
    const char* outcome;  // word in the simulated line's phonebook, or null
    Stage stage;
    const char* text;
};

// The text of a code, or null when the service has none.
const ErrorInfo* FindError(DWORD code);
// The row of an outcome word that is an error, or null.
const ErrorInfo* FindOutcome(std::string_view word);

}  // namespace ras
