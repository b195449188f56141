// Counts the allocations this thread makes while a Counting is alive: a
// write that copied the hive would make one or more a value. Under the
// address sanitizer its own allocator stays in place and nothing is counted.
#pragma once

#include <cstddef>

namespace allocations {

// Whether this build counts at all.
bool Counted();

class Counting {
  public:
    Counting();
    ~Counting();
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
    size_t count() const { return m_count; }

  private:
    size_t m_count = 0;
    size_t* m_outer = nullptr;
};

}  // namespace allocations
