// The user's protection key: the file "key" in the hive's folder, 32 random
// bytes readable by the user alone. Made when a secret is first protected
// (never to open one: a new key opens nothing), without a moment in which
// another user could read it, and so that processes that start at the same
// time all end up with the same key. A key file that is missing when a
// secret is to be opened, that others may read, that belongs to someone else,
// that is damaged or that cannot be read or made is refused, and the user is
// told once per process.
#pragma once

#include <cstddef>
#include <string>

namespace protect {

constexpr std::size_t kKeyBytes = 32;

class CKeyFile {
  public:
    // Loads the key into *key (kKeyBytes bytes), making it if there is none
    // and make is set. False when it is refused; the caller wipes *key after use.
    static bool Load(unsigned char* key, bool make);
    // Where the key is kept.
    static std::string Path();
    // Why the key cannot be used, as the notice says it ("is missing", "is
    // damaged"); empty when it can. Makes no key and tells nobody.
    static std::string WhyUnusable();
    // The user has been told why the stored secrets do not open: the key's
    // own notice is not shown again.
    static void Told();
};

// While one lives, a refused key fails the calls of its thread without a
// word, and the user is still told at the first call made without one: for
// work the user did not ask for, such as the start-up pass over passwords
// written by hand.
class CQuietKeyProblems {
  public:
    CQuietKeyProblems();
    ~CQuietKeyProblems();
    CQuietKeyProblems(const CQuietKeyProblems&) = delete;
    CQuietKeyProblems& operator=(const CQuietKeyProblems&) = delete;
};

}  // namespace protect
