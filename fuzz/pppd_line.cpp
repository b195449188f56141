// The pppd line's phonebook file: whatever it holds, the entries that come
// out have distinct names, and every value that goes to the modem or to pppd
// passes the checks that keep it data (no line breaks to the modem, a plain
// peer name, a number of the dial alphabet).
#include <string>

#include "Check.h"
#include "platform/ras/PppdPhonebook.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto entries = ras::ParsePppdPhonebook(text, &problems);
    FUZZ_CHECK(fuzz::NamesDistinct(entries));
    // Beside the lines it skips, it tells of each entry it leaves out.
    std::vector<std::string> lines;
    for (const std::string& p : problems)
        if (p.rfind("entry \"", 0) != 0) lines.push_back(p);
    FUZZ_CHECK(fuzz::ProblemsInOrder(lines));
    std::string why;
    for (const auto& e : entries) {
        FUZZ_CHECK(!e.device.empty() && !e.peer.empty());
        for (const std::string& init : e.init) FUZZ_CHECK(ras::CheckModemString(init, &why));
        FUZZ_CHECK(ras::CheckModemString(e.dial, &why));
        FUZZ_CHECK(ras::CheckPeerName(e.peer, &why));
        FUZZ_CHECK(e.entry.number.empty() || ras::CheckDialNumber(e.entry.number, &why));
        FUZZ_CHECK(e.answerLimit >= 0);
    }
    return 0;
}
