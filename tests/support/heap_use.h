#pragma once

// The process's heap in use, for tests that bound the memory a hostile peer
// can make the library hold: an allocation count, not a resident-size window.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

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

// The highest heapInUse() seen while it lives: a thread samples it every
// 100 microseconds, for code that holds its memory only inside a call (its
// records come after the call's work, so they cannot sample it).
class HeapPeak {
 public:
  HeapPeak()
      : peak_(heapInUse()), sampler_([this] {
          while (!done_) {
            const std::size_t now = heapInUse();
            std::size_t seen = peak_;
            while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          }
        }) {}
  ~HeapPeak() { stop(); }
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;

  // Ends the sampling; the peak seen so far.
  std::size_t stop() {
    if (!done_.exchange(true)) sampler_.join();
    return peak_;
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> peak_;
  std::thread sampler_;
};

}  // namespace zudiro_test
