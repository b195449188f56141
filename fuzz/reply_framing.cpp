// POP3 replies arrive in pieces of any size: the lines cut out of the buffer
// must be the lines of a plain split of all the bytes, and the numbers the
// reply parsers read must be what the line holds, as a plain reading of it
// finds.
#include <algorithm>
#include <string>
#include <vector>

#include "Check.h"
#include "mail/Pop3Reply.h"
#include "mail/ReplyBuffer.h"

namespace {

bool AllDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A plain reading of a listing line "message rest": digits for a number from
// 1 to 2^31-1, blanks, one word of visible bytes, nothing after but blanks.
bool ReferenceListing(const std::string& line, int& message, std::string& rest) {
    const size_t digitsEnd = std::min(line.find_first_not_of("0123456789"), line.size());
    const size_t significant = std::min(line.find_first_not_of('0'), digitsEnd);
    const std::string digits = line.substr(significant, digitsEnd - significant);
    if (digitsEnd == 0 || digits.empty() || digits.size() > 10 || std::stoull(digits) > 2147483647ULL)
        return false;
    const size_t wordStart = line.find_first_not_of(" \t", digitsEnd);
    if (wordStart == digitsEnd || wordStart == std::string::npos) return false;
    const size_t wordEnd = std::min(line.find_first_of(" \t", wordStart), line.size());
    if (line.find_first_not_of(" \t", wordEnd) != std::string::npos) return false;
    for (size_t i = wordStart; i < wordEnd; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    message = static_cast<int>(std::stoull(digits));
    rest = line.substr(wordStart, wordEnd - wordStart);
    return true;
}

bool ReferenceSize(const std::string& text) {
    return !text.empty() && text.size() <= 20 && AllDigits(text) &&
           (text.size() < 20 || text <= "18446744073709551615");
}

void CheckParsers(const std::string& line) {
    const bool positive = pop3::IsPositive(line), negative = pop3::IsNegative(line);
    FUZZ_CHECK(!(positive && negative));
    FUZZ_CHECK(positive == (line.rfind("+OK", 0) == 0));
    int count = -7;
    if (pop3::ReadStatCount(line, count)) FUZZ_CHECK(count == -7 || count >= 0);
    const std::string octets = pop3::SizeBeforeOctets(line);
    FUZZ_CHECK(AllDigits(octets));
    FUZZ_CHECK(octets.empty() || line.find(octets) != std::string::npos);
    const std::string listed = pop3::SizeFromList(line, 1);
    FUZZ_CHECK(AllDigits(listed));
    FUZZ_CHECK(listed.empty() || positive);
    int message = -7, expectedMessage = -7;
    CString rest = "untouched";
    std::string expectedRest;
    const bool listing = pop3::ReadListingLine(line, message, rest);
    FUZZ_CHECK(listing == ReferenceListing(line, expectedMessage, expectedRest));
    if (listing) FUZZ_CHECK(message == expectedMessage && rest == expectedRest);
    for (const std::string& word : {line, rest, octets})
        FUZZ_CHECK(static_cast<bool>(pop3::IsSizeText(word)) == ReferenceSize(word));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the sizes of the pieces, the rest is what the
    // server sent.
    const unsigned seed = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> expected;
    size_t start = 0;
    for (size_t lf = bytes.find('\n'); lf != std::string::npos; lf = bytes.find('\n', start)) {
        size_t end = lf;
        if (end > start && bytes[end - 1] == '\r') --end;
        expected.push_back(bytes.substr(start, end - start));
        start = lf + 1;
    }

    CReplyBuffer buffer;
    std::vector<std::string> taken;
    size_t pos = 0;
    for (unsigned piece = seed; pos < bytes.size(); piece = piece * 33 + 7) {
        const size_t n = std::min<size_t>(bytes.size() - pos, 1 + piece % 97);
        buffer.Append(bytes.data() + pos, n);
        pos += n;
        for (CString line; buffer.TakeLine(line);) taken.push_back(line);
    }
    FUZZ_CHECK(taken == expected);
    FUZZ_CHECK(buffer.size() == bytes.size() - start);
    for (const std::string& line : taken) CheckParsers(line);
    return 0;
}
