#pragma once

// The process's heap in use, for tests that bound the memory a hostile peer
// can make the library hold: an allocation count, not a resident-size window.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' own count (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace zudiro_test {

// Bytes allocated and not yet freed, in every thread (a sanitizer keeps its
// own count; glibc's includes the blocks it maps for large allocations).
inline std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

}  // namespace zudiro_test
