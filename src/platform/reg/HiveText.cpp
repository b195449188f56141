/*
 * Converts a hive to REGEDIT4 text and back. Writing goes key by key, each a section line, its
 * value lines and a blank line, either into one string or as a list of pieces that reuses the text
 * kept in each key. Reading strips a byte order mark, then a Parser pulls trimmed lines from Lines
 * and hands each section or value line to its own method, which fills the hive. The first line it
 * cannot take ends the parse, so a caller gets a complete hive or none. Both directions share the
 * header, root name and escape table, so a change to the format has to suit both.
 */
#include "platform/reg/HiveText.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/reg/RegApi.h"

namespace reg {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHead = "REGEDIT4\n\n";  // the header line and the blank after it
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// The named escapes; every other control byte is written as \xHH.
struct Escape {
    char byte;
    char letter;
};
// Searched by byte when writing and by letter when reading. No entry may use the letter x, which
// introduces a hex escape.
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'\r', 'r'}, {'\n', 'n'}, {'\t', 't'}};

const char kHexDigits[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned char byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

// The cast matters where char is signed: bytes from 0x80 up would be negative, count as below 0x20
// and be escaped. With it, UTF-8 text is written as it is.
bool NeedsEscape(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '\\' || c == '"';
}

// A line end inside the text comes out as an escape, so a value stays on one line. The bytes a,
// quote, b, 0x01 become "a\"b\x01": run a, named escape, run b, hex escape.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        // Runs of plain bytes go in whole; this is most of every hive.
        size_t plain = 0;
        while (plain < text.size() && !NeedsEscape(text[plain])) ++plain;
        out.append(text.data(), plain);
        if (plain == text.size()) break;
        const char c = text[plain];
        text.remove_prefix(plain + 1);
        out += '\\';
        const Escape* named = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                           [c](const Escape& e) { return e.byte == c; });
        if (named != std::end(kEscapes)) {
            out += named->letter;
        } else {
            out += 'x';
            AppendHexByte(out, static_cast<unsigned char>(c));
        }
    }
    out += '"';
}

// The empty name is written as @. A REG_DWORD whose data is not four bytes long takes the hex form
// with its type number, so its odd length survives a round trip.
void AppendValue(std::string& out, const Value& value) {
    if (value.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name);
    }
    out += '=';
    if (value.type == REG_SZ) {
        AppendQuoted(out, value.data);
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        DWORD number = 0;
        // The data holds the low byte first, so the loop starts at the highest: bytes 01 02 00 00
        // give 0x201, written as 00000201.
        for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(number));
        out += "dword:";
        out += digits;
    } else {
        char type[24];
        std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
        out += type;
        // Data of any length stays on one line. With no data the line ends after the colon, which
        // HexBytes reads back as zero bytes.
        for (size_t i = 0; i < value.data.size(); ++i) {
            if (i) out += ',';
            AppendHexByte(out, static_cast<unsigned char>(value.data[i]));
        }
    }
    out += '\n';
}

// The root key has an empty path and is written as the bare root name. A key without values still
// gets its section line, or it would be lost on the next read.
void AppendKey(std::string& out, const Key& key) {
    out += '[';
    out += kRoot;
    if (!key.path.empty()) {
        out += '\\';
        out += key.path;
    }
    out += "]\n";
    for (const Value& value : key.values()) AppendValue(out, value);
    out += '\n';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole number of 1 to maxDigits hex digits.
bool ParseHexNumber(std::string_view digits, size_t maxDigits, DWORD* number) {
    // The length limit keeps the shift from pushing digits out: callers pass 2 or 8, and eight
    // digits just fill a DWORD. *number is set only on success.
    if (digits.empty() || digits.size() > maxDigits) return false;
    DWORD n = 0;
    for (char c : digits) {
        const int v = HexValue(c);
        if (v < 0) return false;
        n = (n << 4) | static_cast<DWORD>(v);
    }
    *number = n;
    return true;
}

// Dropping \r at the end lets files with CRLF line ends parse like those with plain ones.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Reads the file line by line; what a line holds, without its end and
// without blanks around it.
class Lines {
  public:
    explicit Lines(std::string_view text) : m_text(text) {}
    // The line is a view into the text, not a copy. After a last line without \n, m_pos ends one
    // past the size, hence the >= test.
    bool Next(std::string_view* line) {
        if (m_pos >= m_text.size()) return false;
        size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) end = m_text.size();
        *line = Trim(m_text.substr(m_pos, end - m_pos));
        m_pos = end + 1;
        ++m_number;
        return true;
    }
    int number() const { return m_number; }
    // How many value lines follow before the next section: what the
    // section will hold, unless it sets a name twice. Blanks before a line's
    // first byte are passed over as Next passes over them, so an indented
    // section line ends the count too.
    size_t ValueLinesOfSection() const {
        // Looks ahead from the line after the section line without moving m_pos. A comment, a
        // blank line or a continuation of hex bytes is not counted. The result only sizes a
        // reservation.
        size_t values = 0;
        for (size_t at = m_pos; at < m_text.size();) {
            size_t start = at;
            while (start < m_text.size() && (m_text[start] == ' ' || m_text[start] == '\t')) ++start;
            if (start == m_text.size()) break;
            const char first = m_text[start];
            if (first == '[') break;
            if (first == '"' || first == '@') ++values;
            const size_t end = m_text.find('\n', at);
            if (end == std::string_view::npos) break;
            at = end + 1;
        }
        return values;
    }

  private:
    std::string_view m_text;
    size_t m_pos = 0;
    int m_number = 0;
};

// Good for one Run, which moves the hive out. It keeps a view of the text, so the text must
// outlive it; the error pointer may be null.
class Parser {
  public:
    Parser(std::string_view text, std::string* error) : m_lines(text), m_error(error) {}

    std::optional<Hive> Run() {
        std::string_view line;
        // The header must match exactly, case included, and come first: even a blank line or a
        // comment before it fails.
        if (!m_lines.Next(&line) || line != kHeader) {
            Fail("the first line is not " + std::string(kHeader));
            return std::nullopt;
        }
        Key* key = nullptr;
        while (m_lines.Next(&line)) {
            if (line.empty() || line.front() == ';') continue;
            const bool ok = line.front() == '[' ? Section(line, &key)
                            : key               ? ValueLine(line, key)
                                                : Fail("a value comes before the first key");
            if (!ok) return std::nullopt;
        }
        // A member is not moved by a plain return; without std::move the whole hive would be
        // copied.
        return std::move(m_hive);
    }

  private:
    // Returns false so that callers can report and give up in one statement. The number is that of
    // the last line read, which for continued hex data is the continuation line.
    bool Fail(const std::string& why) {
        // An empty text has no line read yet; its missing header is line 1's.
        if (m_error) *m_error = "line " + std::to_string(std::max(1, m_lines.number())) + ": " + why;
        return false;
    }

    bool Section(std::string_view line, Key** key) {
        // This also rejects a lone [, so the line has at least two characters below and size() - 2
        // cannot wrap.
        if (line.back() != ']') return Fail("a key line does not end in ]");
        std::string_view name = line.substr(1, line.size() - 2);
        // The character after the root must be a backslash or the end, otherwise
        // HKEY_CURRENT_USERS would pass as the root.
        if (!Hive::SameName(name.substr(0, kRoot.size()), kRoot) ||
            (name.size() > kRoot.size() && name[kRoot.size()] != '\\')) {
            return Fail("a key is not under " + std::string(kRoot));
        }
        // The root is 17 characters and its backslash one more. The min covers the bare root,
        // where removing 18 would run past the view.
        name.remove_prefix(std::min(name.size(), kRoot.size() + 1));
        std::string path;
        if (!Hive::JoinPath("", name, &path)) return Fail("a key name is not valid");
        *key = &m_hive.Create(path);
        (*key)->Reserve((*key)->values().size() + m_lines.ValueLinesOfSection());
        return true;
    }

    // A quoted text at the start of s; s moves past it. *out is a view of
    // the text itself when nothing in it is escaped (most texts), else of
    // *scratch, which holds it unescaped.
    bool Quoted(std::string_view& s, std::string* scratch, std::string_view* out) {
        if (s.empty() || s.front() != '"') return Fail("a quote is missing");
        const auto special = [](char c) { return c == '"' || c == '\\'; };
        size_t i = std::find_if(s.begin() + 1, s.end(), special) - s.begin();
        if (i < s.size() && s[i] == '"') {
            *out = s.substr(1, i - 1);
            s.remove_prefix(i + 1);
            return true;
        }
        // From here the text has an escape or is never closed. In the second case i is already
        // s.size(), the loop is skipped and the check after it fails.
        scratch->assign(s.data() + 1, i - 1);
        // At the top of each round i is at a backslash, the closing quote or the end. For "a\x41b"
        // scratch goes from a to aA to aAb.
        while (i < s.size() && s[i] != '"') {
            // s[i] is a backslash.
            if (++i >= s.size()) break;
            const char letter = s[i++];
            char c = 0;
            bool known = false;
            for (const Escape& e : kEscapes) {
                if (e.letter == letter) c = e.byte, known = true;
            }
            // Exactly two digits are taken, so \x414 is A followed by 4. The size check is needed
            // because ParseHexNumber accepts a single digit, and i would then step past the end of
            // a text cut short.
            if (letter == 'x') {
                DWORD byte = 0;
                if (i + 2 > s.size() || !ParseHexNumber(s.substr(i, 2), 2, &byte)) {
                    return Fail("a \\x escape lacks its two hex digits");
                }
                c = static_cast<char>(byte);
                i += 2;
                known = true;
            }
            // A separate flag, since c may rightly be zero after \x00.
            if (!known) return Fail(std::string("unknown escape \\") + letter);
            *scratch += c;
            // Runs of plain bytes go in whole, as they are written.
            const size_t plain = std::find_if(s.begin() + i, s.end(), special) - s.begin();
            scratch->append(s.data() + i, plain - i);
            i = plain;
        }
        if (i >= s.size()) return Fail("a text is not closed");
        s.remove_prefix(i + 1);
        *out = *scratch;
        return true;
    }

    // Hex bytes "00,ff,..", continued on the next lines after a backslash.
    bool HexBytes(std::string_view s, std::string* out) {
        std::string joined;
        if (!s.empty() && s.back() == '\\') {
            while (!s.empty() && s.back() == '\\') {
                joined += s.substr(0, s.size() - 1);
                if (!m_lines.Next(&s)) return Fail("hex data is continued past the end");
            }
            joined += s;
            s = joined;
        }
        out->clear();
        std::string_view rest = s;
        while (!Trim(rest).empty()) {
            const size_t comma = rest.find(',');
            DWORD byte = 0;
            if (!ParseHexNumber(Trim(rest.substr(0, comma)), 2, &byte))
                return Fail("a hex byte is not valid");
            *out += static_cast<char>(byte);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
            // Empty data is valid and gives no bytes, but 01, is refused: a comma promises another
            // byte.
            if (Trim(rest).empty()) return Fail("hex data ends in a comma");
        }
        return true;
    }

    bool ValueLine(std::string_view s, Key* key) {
        // The name and the data may be views into m_name and m_data. They need separate buffers,
        // or unescaping the data would overwrite the name.
        std::string_view name;
        if (s.front() == '@') {
            s.remove_prefix(1);
        } else if (!Quoted(s, &m_name, &name)) {
            return false;
        }
        // Blanks are not skipped on either side of the = sign, so "a" = "b" is refused.
        if (s.empty() || s.front() != '=') return Fail("= is missing after a value name");
        s.remove_prefix(1);
        std::string_view data;
        DWORD type = REG_SZ;
        if (!s.empty() && s.front() == '"') {
            if (!Quoted(s, &m_data, &data)) return false;
            if (!s.empty()) return Fail("something follows a text");
        } else if (s.substr(0, 6) == "dword:") {
            DWORD number = 0;
            if (!ParseHexNumber(s.substr(6), 8, &number)) return Fail("a dword is not 1 to 8 hex digits");
            type = REG_DWORD;
            m_data.clear();
            // Low byte first, the reverse of AppendValue: dword:201 is stored as 01 02 00 00.
            for (int i = 0; i < 4; ++i) m_data += static_cast<char>((number >> (8 * i)) & 0xFF);
            data = m_data;
        } else if (s.substr(0, 4) == "hex:") {
            type = REG_BINARY;
            if (!HexBytes(s.substr(4), &m_data)) return false;
            data = m_data;
        } else if (s.substr(0, 4) == "hex(") {
            const size_t close = s.find("):");
            if (close == std::string_view::npos || !ParseHexNumber(s.substr(4, close - 4), 8, &type)) {
                return Fail("a hex(type) is not valid");
            }
            if (!HexBytes(s.substr(close + 2), &m_data)) return false;
            data = m_data;
        } else {
            return Fail("a value is neither text, dword nor hex");
        }
        key->Set(name, type, data);
        return true;
    }

    Lines m_lines;
    std::string* m_error;
    Hive m_hive;
    // What Quoted and HexBytes unescape into, kept from line to line so that
    // a value line costs no allocation of its own.
    std::string m_name;
    std::string m_data;
};

}  // namespace

std::string FormatHive(const Hive& hive) {
    std::string out(kHead);
    for (const auto& [folded, key] : hive.keys()) AppendKey(out, key);
    return out;
}

// The pieces, put together in order, are the whole file. All but the head are views of text held
// by the keys, so the hive must stay alive and unchanged while they are used. Empty kept text can
// stand for "to be formatted" because AppendKey writes at least a section line.
std::vector<std::string_view> FormatChangedHive(Hive& hive) {
    std::vector<std::string_view> pieces{kHead};
    pieces.reserve(hive.keys().size() + 1);
    hive.ForEachKey([&](Key& key) {
        if (key.formatted().empty()) AppendKey(key.formatted(), key);
        pieces.push_back(key.formatted());
    });
    return pieces;
}

std::optional<Hive> ParseHive(std::string_view text, std::string* error) {
    // The UTF-8 byte order mark some editors put in front; left in place, it would make the header
    // comparison fail.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    return Parser(text, error).Run();
}

}  // namespace reg
