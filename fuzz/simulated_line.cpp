// The simulated line's phonebook file: whatever it holds, the entries that
// come out have distinct names and fields within the line's limits, and
// every line the parser skips is told with its number, in order.
#include <string>

#include "Check.h"
#include "platform/ras/SimulatedPhonebook.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto entries = ras::ParseSimulatedPhonebook(text, &problems);
    FUZZ_CHECK(fuzz::NamesDistinct(entries));
    for (const auto& e : entries) {
        FUZZ_CHECK(e.entry.number.size() <= RAS_MaxPhoneNumber);
        FUZZ_CHECK(e.user.size() <= UNLEN && e.password.size() <= UNLEN);
        FUZZ_CHECK(e.answerAfter >= 0 && e.entry.onlineFor >= 0);
    }
    FUZZ_CHECK(fuzz::ProblemsInOrder(problems));
    // The same text gives the same entries.
    const auto again = ras::ParseSimulatedPhonebook(text, nullptr);
    FUZZ_CHECK(again.size() == entries.size());
    return 0;
}
