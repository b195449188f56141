/*
 * Turns a list of key/value pairs into line-based text and back. FormatFields passes keys and
 * values through Escape, so after the kind line a raw '=' or newline is structure and never data.
 * ParseFields can therefore split the text first and undo the escapes afterwards with Unescape.
 * The order of the fields and duplicate keys survive the round trip.
 */
#include "platform/ras/StateText.h"

namespace ras {

namespace {

bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '=' || c == '\\';
}

void Escape(const std::string& text, std::string* out) {
    static const char kHex[] = "0123456789abcdef";
    // Read as unsigned: with a signed char, bytes from 0x80 up would be negative, pass for control
    // bytes and index kHex out of range. '=' is 0x3d and comes out as \x3d.
    for (unsigned char c : text) {
        if (NeedsEscape(c)) {
            out->append("\\x");
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 15]);
        } else {
            out->push_back(static_cast<char>(c));
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out->push_back(text[i]);
            continue;
        }
        // An escape takes four bytes. In a text of just \x3d, i + 3 is 3 and still below the size
        // of 4; one byte less is refused.
        if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
        int hi = HexDigit(text[i + 2]), lo = HexDigit(text[i + 3]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<char>(hi * 16 + lo));
        i += 3;
    }
    return true;
}

}  // namespace

std::string FormatFields(const std::string& kind, const Fields& fields) {
    std::string out = kind + "\n";
    for (const auto& [key, value] : fields) {
        Escape(key, &out);
        out.push_back('=');
        Escape(value, &out);
        out.push_back('\n');
    }
    return out;
}

// On failure fields keeps the lines parsed before the bad one, so the result must be checked
// before they are used. A kind line alone is valid and gives no fields.
bool ParseFields(const std::string& text, const std::string& kind, Fields* fields) {
    fields->clear();
    size_t end = text.find('\n');
    if (end == std::string::npos || text.compare(0, end, kind) != 0 || end != kind.size()) return false;
    size_t pos = end + 1;
    while (pos < text.size()) {
        end = text.find('\n', pos);
        if (end == std::string::npos) return false;  // a torn last line
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return false;
        std::string key, value;
        if (!Unescape(line.substr(0, eq), &key) || !Unescape(line.substr(eq + 1), &value)) return false;
        fields->emplace_back(std::move(key), std::move(value));
    }
    return true;
}

}  // namespace ras
