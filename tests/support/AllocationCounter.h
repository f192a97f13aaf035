#pragma once
// Counts calls of the global operator new, for tests that show a path allocates nothing. The test
// binary replaces the allocator once (AllocationCounter.cpp); the sanitizers own the allocator, so
// under them nothing is replaced and counting is off.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TILES_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TILES_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TILES_COUNT_ALLOCATIONS
#define TILES_COUNT_ALLOCATIONS 1
#endif

namespace testsupport {

// Allocations made so far by this process (0 when counting is off).
long AllocationCount();

// Allocations made while `fn` runs.
template <class F>
long CountAllocations(F&& fn) {
    const long before = AllocationCount();
    fn();
    return AllocationCount() - before;
}

}  // namespace testsupport
