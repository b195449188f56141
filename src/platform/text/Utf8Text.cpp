#include "platform/text/Utf8Text.h"

#include <algorithm>

namespace text {
namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at pos (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF); 0 when there is none.
std::size_t SequenceAt(const CString& s, std::size_t pos) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    const unsigned char c = at(0);
    if (c < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (pos + length > s.size() || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(at(i))) return 0;
    }
    return length;
}

void AppendLatin1(CString& out, unsigned char c) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

bool IsValidUtf8(const CString& text) {
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    while (i < text.size()) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

CString ValidUtf8(const CString& text, InvalidBytes how) {
    size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii == text.size()) return text;
    CString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = SequenceAt(text, i)) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        if (how == InvalidBytes::AsLatin1) {
            AppendLatin1(out, c);
            continue;
        }
        // One replacement for a lead byte and the continuation bytes it
        // claims: a 5- or 6-byte form above U+10FFFF is one character.
        if (c >= 0xC0) {
            while (i < text.size() && IsContinuation(static_cast<unsigned char>(text[i]))) ++i;
        }
        out += "\xEF\xBF\xBD";
    }
    return out;
}

namespace {

// Where the escape sequence that starts at pos (an ESC) ends: a control
// sequence ("ESC [" ... a final byte), an operating-system command
// ("ESC ]" ... BEL or "ESC \\") or ESC with its intermediate and final bytes.
std::size_t EscapeEnd(const CString& s, std::size_t pos) {
    std::size_t i = pos + 1;
    if (i >= s.size()) return i;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    if (s[i] == '[') {
        for (++i; i < s.size() && !(at(i) >= 0x40 && at(i) <= 0x7E); ++i) {
        }
        return std::min(i + 1, s.size());
    }
    if (s[i] == ']') {
        for (++i; i < s.size(); ++i) {
            if (s[i] == '\a') return i + 1;
            if (s[i] == '\x1B' && i + 1 < s.size() && s[i + 1] == '\\') return i + 2;
        }
        return i;
    }
    while (i < s.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
    return std::min(i + 1, s.size());
}

}  // namespace

CString ShownLine(const CString& text, std::size_t maxBytes) {
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n"), text.size());
    const CString line = text.substr(0, lineEnd);
    CString out;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == 0x1B) {
            i = EscapeEnd(line, i);
            continue;
        }
        const std::size_t n = SequenceAt(line, i);
        const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(line[i + 1]) < 0xA0;
        if (n == 0 || c < 0x20 || c == 0x7F || c1) {
            i += n ? n : 1;
            continue;
        }
        out.append(line, i, n);
        i += n;
    }
    return CutToLength(out, maxBytes);
}

CString CutToLength(const CString& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

}  // namespace text
