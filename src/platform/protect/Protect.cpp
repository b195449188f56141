#include "platform/protect/Protect.h"

#include <sodium.h>

#include "platform/protect/KeyFile.h"

static_assert(protect::kKeyBytes == crypto_secretbox_KEYBYTES);

namespace protect {

// A blob is the nonce followed by the sealed text (its tag, then the cipher).
namespace {
constexpr size_t kNonce = crypto_secretbox_NONCEBYTES;
constexpr size_t kTag = crypto_secretbox_MACBYTES;

unsigned char* Bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}
const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
}  // namespace

bool ProtectData(const std::string& plain, std::string* blob) {
    unsigned char key[kKeyBytes];
    if (!CKeyFile::Load(key)) return false;
    std::string out(kNonce + kTag + plain.size(), '\0');
    randombytes_buf(Bytes(out), kNonce);
    crypto_secretbox_easy(Bytes(out) + kNonce, Bytes(plain), plain.size(), Bytes(out), key);
    sodium_memzero(key, sizeof key);
    blob->swap(out);
    return true;
}

bool UnprotectData(const std::string& blob, std::string* plain) {
    unsigned char key[kKeyBytes];
    if (!CKeyFile::Load(key)) return false;
    bool opened = false;
    std::string out;
    if (blob.size() >= kNonce + kTag) {
        out.assign(blob.size() - kNonce - kTag, '\0');
        opened = crypto_secretbox_open_easy(Bytes(out), Bytes(blob) + kNonce, blob.size() - kNonce,
                                            Bytes(blob), key) == 0;
    }
    sodium_memzero(key, sizeof key);
    if (opened) plain->swap(out);  // out now holds what *plain held before
    sodium_memzero(out.data(), out.size());
    return opened;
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
