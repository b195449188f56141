// Header search, unfolding and encoded words: a header as it is shown is one
// line of valid UTF-8 (whatever bytes the message holds) without control
// characters or blanks at its ends, and it is found whatever the letter case
// of its name. Encoded words made of the input's bytes decode to what an
// independent reading of those bytes in their charset gives (a decoder of
// its own for UTF-8, a table for Latin-1, the system's iconv called once for
// the others), or stay as written when that reading fails.
#include <iconv.h>

#include <string>

#include "Check.h"
#include "mail/MailHeaders.h"

namespace {

constexpr const char* kCharsets[] = {"UTF-8", "iso-8859-1", "ISO-8859-2", "windows-1252", "KOI8-R", "utf-8"};

// UTF-8 as the system reads it: the forms of up to six bytes, shortest
// only, no surrogates; a value above U+10FFFF (the longer forms) is shown
// as U+FFFD. False when the bytes are not of that form.
bool ReadUtf8(const std::string& bytes, std::string& out) {
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        const size_t length = lead < 0x80   ? 1
                              : lead < 0xC0 ? 0
                              : lead < 0xE0 ? 2
                              : lead < 0xF0 ? 3
                              : lead < 0xF8 ? 4
                              : lead < 0xFC ? 5
                              : lead < 0xFE ? 6
                                            : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        unsigned long value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            value = value << 6 | (c & 0x3F);
        }
        static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
        if (value < kLeast[length] || (value >= 0xD800 && value <= 0xDFFF)) return false;
        out += value > 0x10FFFF ? std::string("\xEF\xBF\xBD") : bytes.substr(i, length);
        i += length;
    }
    return true;
}

// bytes read in charset as UTF-8 into out; false when they are not text in it.
bool Read(const char* charset, const std::string& bytes, std::string& out) {
    const std::string name = charset;
    out.clear();
    if (name == "UTF-8" || name == "utf-8") return ReadUtf8(bytes, out);
    if (name == "iso-8859-1") {
        for (unsigned char c : bytes) {
            if (c < 0x80) {
                out += char(c);
            } else {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return true;
    }
    iconv_t cd = iconv_open("UTF-8", charset);
    FUZZ_CHECK(cd != reinterpret_cast<iconv_t>(-1));
    std::string in = bytes, buffer(bytes.size() * 4 + 16, '\0');
    char *from = in.data(), *to = buffer.data();
    size_t fromLeft = in.size(), toLeft = buffer.size();
    const bool ok = iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<size_t>(-1) && fromLeft == 0;
    iconv_close(cd);
    if (ok) out.assign(buffer.data(), static_cast<size_t>(to - buffer.data()));
    return ok;
}

std::string Word(const char* charset, bool base64, const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    if (base64) {
        for (size_t i = 0; i < bytes.size(); i += 3) {
            unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
            if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
            for (size_t k = 0; k < 4; ++k)
                text += k <= bytes.size() - i ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
        }
    } else {
        for (unsigned char c : bytes) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                text += char(c);
            } else {
                text += '=';
                text += kHex[c >> 4];
                text += kHex[c & 15];
            }
        }
    }
    return std::string("=?") + charset + (base64 ? "?B?" : "?Q?") + text + "?=";
}

// "Re: ", one or two encoded words of the input's bytes with a blank
// between, " end": decoded as an independent reading says.
void CheckWords(const unsigned char* data, size_t size) {
    if (size < 2) return;
    const char* charset = kCharsets[data[0] % 6];
    const bool base64 = data[0] & 8, two = data[0] & 16;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = two ? data[1] % (bytes.size() + 1) : bytes.size();
    const std::string first = bytes.substr(0, split), second = bytes.substr(split);
    const std::string w1 = Word(charset, base64, first),
                      w2 = Word(charset, base64 != bool(data[0] & 32), second);
    std::string expected;
    if (!two) {
        if (!Read(charset, first, expected)) expected = w1;
    } else if (!Read(charset, first + second, expected)) {
        // A character may be split across the two words; read apart, each
        // that fails stays as written, and so does the blank beside it.
        std::string a, b;
        const bool readA = Read(charset, first, a), readB = Read(charset, second, b);
        expected = (readA ? a : w1) + (readA && readB ? "" : " ") + (readB ? b : w2);
    }
    const std::string value = "Re: " + w1 + (two ? " " + w2 : "") + " end";
    FUZZ_CHECK(mail::DecodeEncodedWords(value) == "Re: " + expected + " end");
}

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
    CheckWords(data, size);
    return 0;
}
