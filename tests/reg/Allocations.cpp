/*
 * Puts global new and delete on malloc and free and adds one to a per-thread counter for each
 * allocation made while a Counting is alive. A Counting points the counter at its own count and
 * puts the outer one back when destroyed, so an inner one's allocations are not added to the
 * outer, and they must end in reverse order on the thread that made them. Under the address
 * sanitizer the operators are left out.
 */
#include "Allocations.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QL_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QL_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef QL_COUNT_ALLOCATIONS
#define QL_COUNT_ALLOCATIONS 1
#endif

namespace {

thread_local size_t* counter = nullptr;

}  // namespace

namespace allocations {

bool Counted() {
    return QL_COUNT_ALLOCATIONS;
}

Counting::Counting() : m_outer(counter) {
    counter = &m_count;
}

Counting::~Counting() {
    counter = m_outer;
}

}  // namespace allocations

#if QL_COUNT_ALLOCATIONS
// Every plain form of new and delete, so that each pair meets the same
// allocator; the aligned forms are left to the library.
namespace {

void* Allocate(size_t size) noexcept {
    if (counter) ++*counter;
    // malloc(0) may return null, which operator new would take for a lack of memory, so a size of
    // 0 asks for one byte.
    return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#endif
