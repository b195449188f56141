#include "platform/text/Charset.h"

#include "platform/text/Utf8Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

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

class Converter {
  public:
    explicit Converter(const std::string& from) : m_from(from), m_cd(iconv_open("UTF-8", from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }
    const std::string& from() const { return m_from; }

  private:
    std::string m_from;
    iconv_t m_cd;
};

// Opening a converter costs far more than most conversions (a header's few
// words), so each thread keeps the last few it opened, each put back in its
// first state before use.
class Converters {
  public:
    static constexpr std::size_t kKept = 8;

    Converter* For(const std::string& charset) {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if ((*it)->from() != charset) continue;
            std::rotate(m_kept.begin(), it, it + 1);  // the most recent first
            Converter* cd = m_kept.front().get();
            iconv(cd->get(), nullptr, nullptr, nullptr, nullptr);
            return cd;
        }
        auto cd = std::make_unique<Converter>(charset);
        if (!cd->ok()) return nullptr;
        if (m_kept.size() == kKept) m_kept.pop_back();
        m_kept.insert(m_kept.begin(), std::move(cd));
        return m_kept.front().get();
    }

  private:
    std::vector<std::unique_ptr<Converter>> m_kept;
};

bool IsUtf8Name(const std::string& name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "utf-8" || lower == "utf8";
}

}  // namespace

bool ToUtf8(const std::string& charset, const std::string& bytes, std::string& out) {
    if (!IsCharsetName(charset)) return false;
    // Well-formed UTF-8 is what the converter would give back unchanged.
    if (IsUtf8Name(charset) && IsValidUtf8(bytes)) {
        out = bytes;
        return true;
    }
    thread_local Converters converters;
    Converter* found = converters.For(charset);
    if (!found) return false;
    Converter& cd = *found;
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
    // The converter writes the old five- and six-byte forms for values of
    // UCS-4 above U+10FFFF, which no reader takes.
    out = ValidUtf8(result, InvalidBytes::AsReplacement);
    return true;
}

}  // namespace text
