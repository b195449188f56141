// The simulated line's phonebook file: one section per entry, in phonebook
// order, saying how the line answers the calls of that entry.
//
//   [Demo ISP]
//   number = 555-0100            ; dialled when the call gives no number
//   calls = busy, no-answer, connect   ; outcomes of successive calls; the last repeats
//   answer-after = 3             ; seconds from dialling to the outcome
//   online-for = 0               ; seconds a connection stays up; 0: until hung up
//   prompt = yes                 ; a drop puts up the "Reestablish Connection" prompt
//   user =                       ; user name the server accepts (empty: any)
//   password =                   ; password the server accepts (empty: any)
//   calls@555-0199 = no-dialtone ; outcomes of the calls that dial this number
//
// A comment starts with '#' or ';' at the start of a line or after a blank.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ras/Line.h"

namespace ras {

struct SimulatedOutcome {
    DWORD code = 0;       // 0: the call connects
    bool silent = false;  // nothing ever comes back
};

struct SimulatedEntry {
    PhonebookEntry entry;
    std::vector<SimulatedOutcome> calls{SimulatedOutcome{}};
    clk::Ms answerAfter = 3000;
    std::string user;
    std::string password;
    std::vector<std::pair<std::string, std::vector<SimulatedOutcome>>> numberCalls;
};

// Parses the file's text. A line that does not parse is skipped and told in
// *problems as "line N: reason"; the rest still counts.
std::vector<SimulatedEntry> ParseSimulatedPhonebook(const std::string& text,
                                                    std::vector<std::string>* problems);

// The phonebook a newcomer gets.
extern const char* const kDemoPhonebook;

}  // namespace ras
