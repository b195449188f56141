/*
 * Turns the text of the modem line's phonebook into entries that can be dialled.
 * ParsePppdPhonebook passes the text to the shared section parser with Apply as the handler for a
 * key and its value, then drops entries that still lack a device or a peer. Apply checks a value
 * before it stores it, so a refused one leaves the entry as it was. CheckDialNumber also runs when
 * a call is placed, because the number may then come from the caller and not from the file.
 */
#include "platform/ras/PppdPhonebook.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/ras/PhonebookText.h"

namespace ras {

// The defaults quoted here repeat the initialisers of PppdEntry and have to be changed together
// with them.
const char* const kPppdFirstPhonebook =
    "# The modem line: one section per phonebook entry, in phonebook order.\n"
    "#   device       the modem, for example /dev/ttyS0 or /dev/ttyACM0\n"
    "#   speed        of the port (default 115200)\n"
    "#   init         the modem's set-up string, answered with OK; a second init line\n"
    "#                is sent after the first (default ATZ, then ATE1V1Q0&C1&D2: the\n"
    "#                stored profile, then echo, word answers and carrier and DTR\n"
    "#                followed, which the dialogue and the hang-up rely on)\n"
    "#   dial         put before the number (default ATDT)\n"
    "#   number       dialled when the call gives none\n"
    "#   peer         the provider's options file under /etc/ppp/peers, for pppd call\n"
    "#   answer-limit seconds to wait for the modem's answer to the dial (default 60)\n"
    "# For example:\n"
    "#\n"
    "# [My Provider]\n"
    "# device = /dev/ttyS0\n"
    "# init = ATZ\n"
    "# init = ATE1V1Q0&C1&D2\n"
    "# number = 555-0100\n"
    "# peer = myprovider\n";

namespace {

// Counted in seconds, as the file gives it: Apply compares it before converting to milliseconds.
constexpr clk::Ms kMaxAnswerLimit = 3600;
constexpr unsigned kSpeeds[] = {300,   1200,  2400,   4800,   9600,   19200,
                                38400, 57600, 115200, 230400, 460800, 921600};

// On false the reason is in *why, which must not be null: it is written without a test.
bool Apply(PppdEntry* e, const std::string& key, const std::string& value, std::string* why) {
    if (key == "device") {
        if (value.empty() || value[0] != '/')
            return *why = "device must be a full path such as /dev/ttyS0", false;
        if (value.find('\0') != std::string::npos) return *why = "device holds a NUL", false;
        e->device = value;
    } else if (key == "speed") {
        unsigned speed = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), speed);
        bool known = false;
        for (unsigned s : kSpeeds) known = known || s == speed;
        // The whole value has to be consumed: "9600x" stops at the x and is refused, and so is
        // 56000, which parses but is not in the list.
        if (ec != std::errc() || end != value.data() + value.size() || !known)
            return *why = "speed must be one of the port's speeds (9600 ... 115200 ... 921600)", false;
        e->speed = speed;
    } else if (key == "init" || key == "dial") {
        // Checked before the list is touched, so a refused first init line leaves the default
        // set-up in place.
        if (!CheckModemString(value, why)) return *why = key + ": " + *why, false;
        if (key == "dial") {
            e->dial = value;
        } else {
            // The file's own set-up replaces the default whole.
            if (!std::exchange(e->initGiven, true)) e->init.clear();
            // The first init line has just emptied the default pair, later ones only append: a
            // single "init = ATZ" leaves ATZ alone, without the default's second string.
            e->init.push_back(value);
        }
    } else if (key == "number") {
        if (value.size() > RAS_MaxPhoneNumber)
            return *why = "the number is longer than 128 characters", false;
        // An empty number is let through here because the call may bring its own; CheckDialNumber
        // would refuse it.
        if (!value.empty() && !CheckDialNumber(value, why)) return false;
        e->entry.number = value;
    } else if (key == "peer") {
        if (!CheckPeerName(value, why)) return false;
        e->peer = value;
    } else if (key == "answer-limit") {
        double seconds = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // Written as !(seconds > 0) so that a NaN, which from_chars accepts as text, is refused
        // too.
        if (ec != std::errc() || end != value.data() + value.size() || !(seconds > 0) ||
            seconds > kMaxAnswerLimit)
            return *why = "answer-limit must be a number of seconds, at most an hour", false;
        // Fractions are kept to the millisecond: 1.5 becomes 1500.
        e->answerLimit = static_cast<clk::Ms>(std::llround(seconds * 1000));
    } else {
        return *why = "unknown key \"" + key + "\"", false;
    }
    return true;
}

}  // namespace

bool CheckModemString(const std::string& text, std::string* why) {
    // The length 3 is needed: without it the string would end at the NUL and that character would
    // go unchecked. A CR ends a modem command, so one inside the value would split it in two.
    if (text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos) return true;
    *why = "a modem string may not hold CR, LF or NUL";
    return false;
}

bool CheckDialNumber(const std::string& number, std::string* why) {
    const char* const allowed = "0123456789*#+,;!@WTP -()";
    for (char c : number) {
        // NUL is tested first because strchr also finds the terminator of the allowed list. The
        // match is case-sensitive: W passes, w does not.
        if (c == '\0' || !std::strchr(allowed, c)) {
            *why = "the number \"" + number +
                   "\" holds a character outside the dial alphabet (digits, * # + , ; ! @ W T P, blanks, "
                   "dashes and parentheses)";
            return false;
        }
    }
    // Blanks, dashes and parentheses are only layout, so "( ) -" passes the loop but is refused
    // here, as is an empty number.
    if (number.find_first_not_of(" -()") != std::string::npos) return true;
    *why = "there is no number to dial";
    return false;
}

bool CheckPeerName(const std::string& peer, std::string* why) {
    if (!peer.empty() && peer != "." && peer != ".." && peer.find('/') == std::string::npos &&
        peer.find('\0') == std::string::npos)
        return true;
    *why = "peer must be the plain name of a file under /etc/ppp/peers (no / and not . or ..)";
    return false;
}

std::vector<PppdEntry> ParsePppdPhonebook(const std::string& text, std::vector<std::string>* problems) {
    auto entries = ParsePhonebookEntries<PppdEntry>(text, Apply, problems);
    std::vector<PppdEntry> complete;
    for (auto& e : entries) {
        // Device is looked at first, so an entry lacking both is reported once, for its device.
        const char* missing = e.device.empty() ? "device" : e.peer.empty() ? "peer" : nullptr;
        if (!missing) {
            complete.push_back(std::move(e));
        } else if (problems) {
            problems->push_back("entry \"" + e.entry.name + "\" has no " + missing);
        }
    }
    return complete;
}

}  // namespace ras
