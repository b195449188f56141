#include "platform/protect/Protect.h"

#include <sodium.h>

#include "platform/protect/KeyFile.h"

static_assert(protect::kKeyBytes == crypto_secretbox_KEYBYTES);

namespace protect {

namespace {
// A blob is the nonce followed by the sealed text (its tag, then the cipher).
constexpr size_t kNonce = crypto_secretbox_NONCEBYTES;
constexpr size_t kTag = crypto_secretbox_MACBYTES;

unsigned char* Bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}
const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Memory for the key and for opened secrets: locked out of swap, left out of
// core dumps, fenced by guard pages and wiped when freed.
class Guarded {
  public:
    explicit Guarded(size_t size)
        : m_size(size),
          m_bytes(sodium_init() < 0 ? nullptr : static_cast<unsigned char*>(sodium_malloc(size))) {}
    ~Guarded() { sodium_free(m_bytes); }  // wipes first
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    unsigned char* get() const { return m_bytes; }
    size_t size() const { return m_size; }

  private:
    size_t m_size;
    unsigned char* m_bytes;
};

// The user's key in guarded memory; false when there is none to use.
bool LoadKey(const Guarded& key, bool make) {
    return key.get() && CKeyFile::Load(key.get(), make);
}

}  // namespace

void Wipe(std::string& secret) {
    // The whole capacity: a text that shrank still holds the rest of its old bytes.
    sodium_memzero(secret.data(), secret.capacity());
    secret.clear();
}

bool ProtectData(const std::string& plain, std::string* blob) {
    const Guarded key(kKeyBytes);
    if (!LoadKey(key, true)) return false;
    std::string out(kNonce + kTag + plain.size(), '\0');
    randombytes_buf(Bytes(out), kNonce);
    crypto_secretbox_easy(Bytes(out) + kNonce, Bytes(plain), plain.size(), Bytes(out), key.get());
    blob->swap(out);
    return true;
}

bool UnprotectData(const std::string& blob, std::string* plain) {
    const Guarded key(kKeyBytes);
    // A key made now could open nothing: a missing one is a failure.
    if (!LoadKey(key, false) || blob.size() < kNonce + kTag) return false;
    // Opened straight into the string the caller keeps (and wipes): a
    // guarded buffer in between would only add a copy.
    std::string out(blob.size() - kNonce - kTag, '\0');
    if (crypto_secretbox_open_easy(Bytes(out), Bytes(blob) + kNonce, blob.size() - kNonce, Bytes(blob),
                                   key.get()) != 0) {
        Wipe(out);
        return false;
    }
    Wipe(*plain);
    plain->swap(out);
    return true;
}

std::string ToText(const std::string& bytes) {
    constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_encoded_len(bytes.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), Bytes(bytes), bytes.size(), kVariant);
    text.resize(text.size() - 1);  // the encoder's terminating NUL
    return text;
}

bool FromText(const std::string& text, std::string* bytes) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(Bytes(out), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return false;
    out.resize(length);
    bytes->swap(out);
    return true;
}

}  // namespace protect
