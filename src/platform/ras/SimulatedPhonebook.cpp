/*
 * Turns the text of the simulated line's phonebook into entries, and supplies the demo text.
 * ParsePhonebookEntries is handed Apply, which checks a single key and value and stores the result
 * in the entry, with ParseOutcomes and ParseSeconds reading the lists and times. A refused value
 * leaves its field as it was and puts the reason in *why.
 */
#include "platform/ras/SimulatedPhonebook.h"

#include <charconv>
#include <cmath>

#include "platform/ras/PhonebookText.h"
#include "platform/ras/RasErrors.h"

namespace ras {

const char* const kDemoPhonebook =
    "# The simulated line: one section per phonebook entry, in phonebook order.\n"
    "#   number       the entry's own number, dialled when the call gives none\n"
    "#   calls        outcomes of successive calls; the last one repeats:\n"
    "#                connect, busy, no-answer, no-dialtone, hardware-failure,\n"
    "#                remote-disconnect, timeout, not-responding, unknown,\n"
    "#                auth-error, silent (nothing ever comes back)\n"
    "#   answer-after seconds from dialling to the outcome\n"
    "#   online-for   seconds a connection stays up before the line drops; 0: until hung up\n"
    "#   prompt       yes: a drop puts up the \"Reestablish Connection\" prompt\n"
    "#   user         user name the server accepts (empty: any)\n"
    "#   password     password the server accepts (empty: any); a wrong one fails the call\n"
    "#   calls@NUMBER outcomes of the calls that dial NUMBER (as dialled, prefix included)\n"
    "# Each list of outcomes keeps its own count of calls.\n"
    "\n"
    "[Demo ISP]\n"
    "number = 555-0100\n"
    "calls = busy, no-answer, connect\n"
    "answer-after = 3\n"
    "online-for = 0\n"
    "prompt = yes\n"
    "user =\n"
    "password =\n"
    "\n"
    "[Backup ISP]\n"
    "number = 555-0200\n"
    "calls = connect\n"
    "answer-after = 5\n"
    "online-for = 0\n"
    "prompt = no\n";

namespace {

// Counted in seconds in spite of its type: 604800, one week. ParseSeconds compares against it
// before multiplying by 1000, so the largest result is 604800000 ms.
constexpr clk::Ms kMaxSeconds = 7 * 24 * 3600;

bool ParseOutcomes(const std::string& text, std::vector<SimulatedOutcome>* out, std::string* why) {
    out->clear();
    size_t pos = 0;
    // The bound includes text.size() so that a trailing comma gives one more, empty word instead
    // of being overlooked: after "busy," pos is 5, equal to the size. Without a further comma, pos
    // ends at size + 1 and the loop stops.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string word = Trim(text.substr(pos, comma - pos));
        pos = comma + 1;
        if (word == "connect") {
            out->push_back({});
        } else if (word == "silent") {
            out->push_back({0, true});
        } else if (const ErrorInfo* e = FindOutcome(word)) {
            out->push_back({e->code, false});
        } else {
            *why = word.empty() ? "an outcome is missing" : "\"" + word + "\" is not an outcome";
            return false;
        }
    }
    return true;
}

bool ParseSeconds(const std::string& text, clk::Ms* out) {
    double seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The end check refuses trailing text such as "3s", and the negated comparison also refuses
    // NaN, which seconds < 0 would let through. Fractions are fine: "0.5" becomes 500 ms.
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0) || seconds > kMaxSeconds)
        return false;
    *out = static_cast<clk::Ms>(std::llround(seconds * 1000));
    return true;
}

// Applies one "key = value" line to an entry; false with the reason.
bool Apply(SimulatedEntry* e, const std::string& key, const std::string& value, std::string* why) {
    if (key == "number") {
        // The comma operator sets the reason first and then makes false the returned value; the
        // other refusals below work the same way.
        if (value.size() > RAS_MaxPhoneNumber)
            return *why = "the number is longer than 128 characters", false;
        e->entry.number = value;
    } else if (key == "calls") {
        // Parsed into a local list because ParseOutcomes clears its output and may fail halfway;
        // the entry keeps its former list then.
        std::vector<SimulatedOutcome> calls;
        if (!ParseOutcomes(value, &calls, why)) return false;
        e->calls = std::move(calls);
    } else if (key.rfind("calls@", 0) == 0) {
        const std::string number = key.substr(6);
        if (number.empty() || number.size() > RAS_MaxPhoneNumber)
            return *why = "calls@ needs a number of at most 128 characters", false;
        std::vector<SimulatedOutcome> calls;
        if (!ParseOutcomes(value, &calls, why)) return false;
        // A repeated calls@ key for the same number replaces the earlier list, so a number appears
        // at most once in numberCalls.
        for (auto& [n, list] : e->numberCalls)
            if (n == number) return list = std::move(calls), true;
        e->numberCalls.emplace_back(number, std::move(calls));
    } else if (key == "answer-after" || key == "online-for") {
        clk::Ms ms = 0;
        if (!ParseSeconds(value, &ms)) return *why = key + " must be a number of seconds", false;
        (key == "answer-after" ? e->answerAfter : e->entry.onlineFor) = ms;
    } else if (key == "prompt") {
        if (value != "yes" && value != "no") return *why = "prompt must be yes or no", false;
        e->entry.prompt = value == "yes";
    } else if (key == "user" || key == "password") {
        if (value.size() > UNLEN) return *why = key + " is longer than 256 characters", false;
        (key == "user" ? e->user : e->password) = value;
    } else {
        return *why = "unknown key \"" + key + "\"", false;
    }
    return true;
}

}  // namespace

std::vector<SimulatedEntry> ParseSimulatedPhonebook(const std::string& text,
                                                    std::vector<std::string>* problems) {
    return ParsePhonebookEntries<SimulatedEntry>(text, Apply, problems);
}

}  // namespace ras
