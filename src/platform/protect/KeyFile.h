// The user's protection key: the file "key" in the hive's folder, 32 random
// bytes readable by the user alone. Made on first use without a moment in
// which another user could read it, and so that processes that start at the
// same time all end up with the same key. A key file that others may read,
// that belongs to someone else, that is damaged or that cannot be read or made
// is refused, and the user is told once per process.
#pragma once

#include <cstddef>

namespace protect {

constexpr std::size_t kKeyBytes = 32;

class CKeyFile {
  public:
    // Loads the key into *key (kKeyBytes bytes), making it if there is none.
    // False when it is refused; the caller wipes *key after use.
    static bool Load(unsigned char* key);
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
