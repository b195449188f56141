// Header search, unfolding and encoded words: a header as it is shown is one
// line of valid UTF-8 (whatever bytes the message holds) without control
// characters or blanks at its ends, and it is found whatever the letter case
// of its name.
#include <string>

#include "Check.h"
#include "mail/MailHeaders.h"

namespace {

constexpr const char* kNames[] = {"From", "Subject", "To", "Reply-To", "X-Mailer"};

bool HasControl(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr size_t kCount = sizeof kNames / sizeof kNames[0];
    CString together[kCount];
    mail::HeaderTexts(text, kNames, kCount, together);  // one pass gives what each gives alone
    for (size_t i = 0; i < kCount; ++i) {
        const char* name = kNames[i];
        const std::string shown = mail::HeaderText(text, name);
        FUZZ_CHECK(together[i] == shown);
        FUZZ_CHECK(!HasControl(shown));
        FUZZ_CHECK(shown.empty() || (shown.front() != ' ' && shown.back() != ' '));
        FUZZ_CHECK(fuzz::IsUtf8(shown));

        CString value = "untouched";
        const bool found = mail::FindHeader(text, name, value);
        if (!found) FUZZ_CHECK(value == "untouched" && shown.empty());
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        CString again;
        FUZZ_CHECK(bool(mail::FindHeader(text, upper.c_str(), again)) == found);
        if (found) FUZZ_CHECK(again == value);
    }
    const std::string decoded = mail::DecodeEncodedWords(text);
    FUZZ_CHECK(fuzz::IsUtf8(decoded));  // raw 8-bit text read as Latin-1
    return 0;
}
