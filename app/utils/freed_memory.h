#pragma once
// The process's heap keeps what a long read frees for the next read.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstddef>

namespace orvanta {

// The largest block the heap serves and keeps once freed (the allocator's own ceiling for it):
// a larger one is mapped fresh from the system each time, its every page faulted in as it is
// first written, and handed back when freed.
inline constexpr size_t kLargestKeptBlock = size_t{32} << 20;

// A long read builds large lists (a year's statement of 144,000 lines holds two of 25 MB while
// it is made): they are taken from the heap and, once freed, kept in the process (up to 256 MB
// free at the heap's top) instead of being handed back to the system and faulted in again,
// page by page, at the next read. Called once, as the program starts.
inline void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    constexpr int kKeptFree = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestKeptBlock));
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
}

}  // namespace orvanta
