#include "mail/MailHeaders.h"

#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/Charset.h"
#include "platform/text/Utf8Text.h"

namespace mail {
namespace {

// What the decoding of this thread has searched through; see DecodeSteps.
thread_local size_t t_steps = 0;

// s.find(what, from), counting the characters it passes over.
size_t Find(const CString& s, std::string_view what, size_t from) {
    const size_t at = s.find(what, from);
    const size_t end = at == CString::npos ? s.size() : at + what.size();
    if (end > from) t_steps += end - from;
    return at;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

CString TrimEnd(CString s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// When line opens the header called name ("Name:", or "Name :"), the
// position just after its colon.
bool OpensHeader(std::string_view line, std::string_view name, size_t& after) {
    if (line.size() <= name.size() || (!name.empty() && Lower(line[0]) != Lower(name[0])) ||
        !SameText(line.substr(0, name.size()), name))
        return false;
    size_t i = name.size();
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != ':') return false;
    after = i + 1;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool DecodeQ(std::string_view in, CString& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=') {
            if (i + 2 >= in.size()) return false;
            int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Padding may be missing; anything else out of place is not base64.
bool DecodeB(std::string_view in, CString& out) {
    out.clear();
    size_t end = in.size();
    while (end > 0 && in[end - 1] == '=') --end;
    if (in.size() - end > 2) return false;
    unsigned bits = 0;
    int count = 0;
    for (size_t i = 0; i < end; ++i) {
        int d = Base64Digit(in[i]);
        if (d < 0) return false;
        bits = (bits << 6) | static_cast<unsigned>(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return count < 6;  // a lone trailing digit carries no whole byte
}

// One piece of a header value: plain text, or an encoded word with its bytes.
struct Piece {
    CString text;  // as written
    bool encoded = false;
    CString charset;
    CString bytes;
    CString gap;    // the blanks before it, dropped between two encoded words
    CString shown;  // what it becomes
    bool failed = false;
};

// Reads the encoded word that begins at pos ("=?"); on success end is the
// position after its closing "?=". Each part ends at its next "?", so no
// search runs past the word: a header full of unclosed words costs no more
// than its length.
bool ReadEncodedWord(const CString& s, size_t pos, Piece& word, size_t& end) {
    size_t q1 = Find(s, "?", pos + 2);
    if (q1 == CString::npos || q1 == pos + 2 || q1 + 2 >= s.size() || s[q1 + 2] != '?') return false;
    char encoding = Lower(s[q1 + 1]);
    size_t close = Find(s, "?", q1 + 3);
    if (close == CString::npos || close + 1 >= s.size() || s[close + 1] != '=') return false;
    const std::string_view all(s);
    std::string_view charset = all.substr(pos + 2, q1 - pos - 2);
    const std::string_view payload = all.substr(q1 + 3, close - q1 - 3);
    for (std::string_view part : {charset, payload}) {
        for (char c : part) {
            if (IsBlank(c) || static_cast<unsigned char>(c) < 0x20) return false;
        }
    }
    if (size_t star = charset.find('*'); star != std::string_view::npos)
        charset = charset.substr(0, star);  // a language tag
    bool ok =
        encoding == 'b' ? DecodeB(payload, word.bytes) : encoding == 'q' && DecodeQ(payload, word.bytes);
    if (!ok || charset.empty()) return false;
    word.encoded = true;
    word.charset.assign(charset);
    word.text = s.substr(pos, close + 2 - pos);
    end = close + 2;
    return true;
}

std::vector<Piece> Split(const CString& s) {
    std::vector<Piece> pieces;
    auto addText = [&](const CString& t) {
        if (t.empty()) return;
        if (pieces.empty() || pieces.back().encoded) pieces.push_back(Piece{});
        pieces.back().text += t;
    };
    size_t i = 0;
    while (i < s.size()) {
        size_t at = Find(s, "=?", i);
        if (at == CString::npos) {
            addText(s.substr(i));
            break;
        }
        addText(s.substr(i, at - i));
        Piece word;
        size_t end = 0;
        if (ReadEncodedWord(s, at, word, end)) {
            pieces.push_back(std::move(word));
            i = end;
        } else {
            addText("=?");
            i = at + 2;
        }
    }
    return pieces;
}

bool AllBlank(const CString& s) {
    for (char c : s) {
        if (!IsBlank(c) && c != '\r' && c != '\n') return false;
    }
    return true;
}

// The values of the first headers called names (see FindHeader), looked for
// in one pass; found says which were there. The count found.
size_t FindHeaders(const CString& text, const char* const* names, size_t count, CString* values,
                   bool* found) {
    const std::string_view all(text);
    for (size_t i = 0; i < count; ++i) found[i] = false;
    size_t left = count;
    CString* current = nullptr;  // the value whose continuation lines may follow
    auto finish = [&current] {
        if (!current) return;
        // Blanks left at the start came from a continuation line.
        size_t start = 0;
        while (start < current->size() && IsBlank((*current)[start])) ++start;
        current->erase(0, start);
        *current = TrimEnd(std::move(*current));
        current = nullptr;
    };
    size_t pos = 0;
    while (pos < all.size()) {
        size_t nl = all.find('\n', pos);
        std::string_view line = all.substr(pos, nl == CString::npos ? CString::npos : nl - pos);
        pos = nl == CString::npos ? all.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;  // the end of the header block
        if (IsBlank(line[0])) {
            if (current) *current += line;  // unfolding drops only the line break
            continue;
        }
        finish();
        if (left == 0) break;
        for (size_t i = 0; i < count; ++i) {
            size_t after = 0;
            if (found[i] || !OpensHeader(line, names[i], after)) continue;
            found[i] = true;
            --left;
            line.remove_prefix(after);
            while (!line.empty() && IsBlank(line[0])) line.remove_prefix(1);
            values[i].assign(line);
            current = &values[i];
            break;
        }
    }
    finish();
    return count - left;
}

}  // namespace

size_t DecodeSteps() {
    return t_steps;
}

BOOL FindHeader(const CString& text, const char* name, CString& value) {
    CString found;
    bool was = false;
    if (FindHeaders(text, &name, 1, &found, &was) == 0) return FALSE;
    value = std::move(found);
    return TRUE;
}

CString DecodeEncodedWords(const CString& value) {
    if (Find(value, "=?", 0) == CString::npos) return text::ValidUtf8(value, text::InvalidBytes::AsLatin1);
    std::vector<Piece> pieces = Split(value);
    // Blanks between two encoded words belong to neither; they come back
    // only beside a word that stays as written.
    std::vector<Piece> kept;
    kept.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        bool between = !pieces[i].encoded && i > 0 && i + 1 < pieces.size() && pieces[i - 1].encoded &&
                       pieces[i + 1].encoded && AllBlank(pieces[i].text);
        if (between) {
            pieces[i + 1].gap = std::move(pieces[i].text);
        } else {
            kept.push_back(std::move(pieces[i]));
        }
    }
    for (size_t i = 0; i < kept.size();) {
        if (!kept[i].encoded) {
            kept[i].shown = kept[i].text;
            ++i;
            continue;
        }
        // Neighbouring words of one charset are converted together: a
        // character may be split across two of them.
        size_t j = i;
        CString bytes;
        while (j < kept.size() && kept[j].encoded && SameText(kept[j].charset, kept[i].charset)) {
            bytes += kept[j++].bytes;
        }
        // The converter's output is valid UTF-8 already.
        if (!text::ToUtf8(kept[i].charset, bytes, kept[i].shown)) {
            for (size_t k = i; k < j; ++k) {
                kept[k].failed = !text::ToUtf8(kept[k].charset, kept[k].bytes, kept[k].shown);
                if (kept[k].failed) kept[k].shown = kept[k].text;
            }
        }
        i = j;
    }
    CString out;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0 && (kept[i].failed || kept[i - 1].failed)) out += kept[i].gap;
        out += kept[i].shown;
    }
    // What was converted is valid already; raw text may be 8-bit of any kind.
    return text::ValidUtf8(out, text::InvalidBytes::AsLatin1);
}

CString BlankControls(CString text) {
    bool plain = true;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || u == 0xC2 || u == 0xE2) {
            plain = false;
            break;
        }
    }
    if (plain) return text;
    CString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char u = static_cast<unsigned char>(text[i]);
        if (u < 0x20 || u == 0x7F) {
            out += ' ';
            continue;
        }
        // U+0085, U+2028 and U+2029 break lines too.
        if (text.compare(i, 2, "\xC2\x85") == 0 || text.compare(i, 3, "\xE2\x80\xA8") == 0 ||
            text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += ' ';
            i += u == 0xC2 ? 1 : 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

namespace {

// A header's value as it is shown (see HeaderText).
CString Shown(CString value) {
    // Most values hold no encoded word and are valid already: no copy.
    const bool plain = value.find("=?") == CString::npos && text::IsValidUtf8(value);
    CString shown = BlankControls(plain ? std::move(value) : DecodeEncodedWords(value));
    size_t start = shown.find_first_not_of(' ');
    if (start == CString::npos) return CString();
    shown.erase(0, start);
    if (shown.size() > kLongestShown) shown = text::CutToLength(shown, kLongestShown);
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

}  // namespace

CString HeaderText(const CString& text, const char* name) {
    CString shown;
    HeaderTexts(text, &name, 1, &shown);
    return shown;
}

void HeaderTexts(const CString& text, const char* const* names, size_t count, CString* shown) {
    // A summary asks for two: no allocation for a few.
    constexpr size_t kFew = 4;
    CString fewValues[kFew];
    bool fewFound[kFew];
    std::vector<CString> manyValues(count > kFew ? count : 0);
    std::unique_ptr<bool[]> manyFound(count > kFew ? new bool[count] : nullptr);
    CString* values = count > kFew ? manyValues.data() : fewValues;
    bool* found = count > kFew ? manyFound.get() : fewFound;
    FindHeaders(text, names, count, values, found);
    for (size_t i = 0; i < count; ++i) shown[i] = found[i] ? Shown(std::move(values[i])) : CString();
}

}  // namespace mail
