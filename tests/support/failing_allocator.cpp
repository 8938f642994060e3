// The replaced forms of new and delete behind failing_allocator.h.
#include "tests/support/failing_allocator.h"

#include <cstdlib>
#include <new>

// The replacements below hand out malloc's memory on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace failing_allocator {

int untilFailure = -1;
bool everyForm = false;
bool once = false;
int counted = 0;
int failures = 0;

namespace {

// Counts each call. With untilFailure at 2, the first two calls succeed and bring it to 0, and the
// third returns null; with once set, it is put back to -1 so later calls succeed again.
void* allocate(std::size_t size) {
    ++counted;
    if (untilFailure == 0) {
        if (once) untilFailure = -1;
        ++failures;
        return nullptr;
    }
    if (untilFailure > 0) --untilFailure;
    // A zero size becomes 1, since malloc(0) may return null, which would read as a failure.
    return std::malloc(size ? size : 1);
}

void* allocateOrThrow(std::size_t size) {
    // With everyForm false, the throwing forms skip allocate, so they are neither counted nor made
    // to fail.
    if (void* p = everyForm ? allocate(size) : std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace
}  // namespace failing_allocator

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return failing_allocator::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return failing_allocator::allocate(size); }
void* operator new(std::size_t size) { return failing_allocator::allocateOrThrow(size); }
void* operator new[](std::size_t size) { return failing_allocator::allocateOrThrow(size); }
// free matches here, since every replaced new takes malloc's memory.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
