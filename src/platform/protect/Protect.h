// Per-user protection of secrets, in the manner of the desktop's
// CryptProtectData/CryptUnprotectData: bytes in, protected bytes out, and only
// the same user's key opens them again. The key is made on first use (see
// KeyFile.h); when it cannot be used the user is told once, and every call
// fails, so a secret is never handed back as garbage nor stored in the clear.
#pragma once

#include <string>

namespace protect {

// Protects plain for the current user. False when the user's key cannot be
// used; *blob is then left as it was.
bool ProtectData(const std::string& plain, std::string* blob);

// Opens a blob made by ProtectData. False when the key cannot be used or the
// blob does not open (made under another key, cut short, damaged); *plain is
// then left as it was, and otherwise wiped before it takes the secret.
bool UnprotectData(const std::string& blob, std::string* plain);

// Overwrites a secret held in a text, then empties it: before the text is
// given a new value or goes away.
void Wipe(std::string& secret);

// The printable form of bytes (base64, no blanks or line breaks) and back.
// FromText fails on text that is not such a form.
std::string ToText(const std::string& bytes);
bool FromText(const std::string& text, std::string* bytes);

}  // namespace protect
