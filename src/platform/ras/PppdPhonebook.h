// The pppd line's phonebook file, pppd-line.conf beside the hive: one
// section per entry, in phonebook order, saying how to dial it.
//
//   [My Provider]
//   device = /dev/ttyS0     ; the modem
//   speed = 115200          ; of the port
//   init = ATZ              ; the modem's set-up strings, each answered with OK
//   init = ATE1V1Q0&C1&D2   ;   (these two are the default)
//   dial = ATDT             ; put before the number
//   number = 555-0100       ; dialled when the call gives no number
//   peer = provider         ; the options file /etc/ppp/peers/provider
//   answer-limit = 60       ; seconds to wait for the modem's answer to the dial
#pragma once

#include <string>
#include <vector>

#include "platform/ras/Line.h"

namespace ras {

struct PppdEntry {
    PhonebookEntry entry;
    std::string device;
    unsigned speed = 115200;
    // The stored profile first; then what the dialogue and the hang-up rely
    // on whatever it holds: echo, word answers, carrier shown, DTR obeyed.
    // Not AT&F: a factory profile may turn hardware flow control off.
    std::vector<std::string> init = {"ATZ", "ATE1V1Q0&C1&D2"};
    bool initGiven = false;
    std::string dial = "ATDT";
    std::string peer;
    clk::Ms answerLimit = 60000;
};

// Parses the file's text. A line that does not parse is skipped and told in
// *problems as "line N: reason"; an entry without a device or a peer is
// left out and told too.
std::vector<PppdEntry> ParsePppdPhonebook(const std::string& text, std::vector<std::string>* problems);

// The values go to the modem and to pppd as data; these say what may not.
// Each returns false with the reason.
// A modem string: anything but CR, LF and NUL (quotes and ';' are ordinary).
bool CheckModemString(const std::string& text, std::string* why);
// A number: the dial alphabet (digits, * # + , ; ! @ W T P), blanks, dashes
// and parentheses.
bool CheckDialNumber(const std::string& number, std::string* why);
// The name of an options file under /etc/ppp/peers: a plain file name.
bool CheckPeerName(const std::string& peer, std::string* why);

// What a missing phonebook is created with: how to write one.
extern const char* const kPppdFirstPhonebook;

}  // namespace ras
