#include "platform/text/Charset.h"

#include <iconv.h>

#include <cerrno>

namespace text {
namespace {

// Charset names are letters, digits and a few marks; anything else (a "//"
// conversion suffix, say) is not a name.
bool IsCharsetName(const std::string& name) {
    if (name.empty() || name.size() > 40) return false;
    for (unsigned char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.' || c == ':';
        if (!ok) return false;
    }
    return true;
}

// Well-formed UTF-8 as it is used today: the converter also writes the old
// five- and six-byte forms for values of UCS-4 above U+10FFFF, which no
// reader takes.
bool IsUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const size_t more = lead < 0x80             ? 0
                            : (lead & 0xE0) == 0xC0 ? 1
                            : (lead & 0xF0) == 0xE0 ? 2
                            : (lead & 0xF8) == 0xF0 ? 3
                                                    : 4;
        if (more == 4 || i + more >= s.size() + (more == 0)) return false;
        unsigned cp = more == 0 ? lead : lead & (0x3F >> more);
        for (size_t k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        constexpr unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

class Converter {
  public:
    explicit Converter(const std::string& from) : m_cd(iconv_open("UTF-8", from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

  private:
    iconv_t m_cd;
};

}  // namespace

namespace {

bool Convert(const std::string& charset, const std::string& bytes, std::string& out, bool wellFormedOnly) {
    if (!IsCharsetName(charset)) return false;
    Converter cd(charset);
    if (!cd.ok()) return false;
    std::string result;
    std::string input = bytes;  // iconv takes a non-const pointer
    char* in = input.data();
    size_t inLeft = input.size();
    char chunk[1024];
    for (;;) {
        char* o = chunk;
        size_t outLeft = sizeof chunk;
        size_t rc = iconv(cd.get(), inLeft ? &in : nullptr, inLeft ? &inLeft : nullptr, &o, &outLeft);
        result.append(chunk, static_cast<size_t>(o - chunk));
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                // Flush the shift state of stateful sets.
                o = chunk;
                outLeft = sizeof chunk;
                if (iconv(cd.get(), nullptr, nullptr, &o, &outLeft) == static_cast<size_t>(-1)) return false;
                result.append(chunk, static_cast<size_t>(o - chunk));
                break;
            }
            continue;
        }
        if (errno != E2BIG) return false;  // an invalid or cut-off sequence
    }
    if (wellFormedOnly && !IsUtf8(result)) return false;
    out = std::move(result);
    return true;
}

}  // namespace

bool ToUtf8(const std::string& charset, const std::string& bytes, std::string& out) {
    return Convert(charset, bytes, out, true);
}

bool ToUtf8KeepingOldForms(const std::string& charset, const std::string& bytes, std::string& out) {
    return Convert(charset, bytes, out, false);
}

}  // namespace text
