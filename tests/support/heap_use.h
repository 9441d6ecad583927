#pragma once

// The heap in use by this process, for memory bounds checked by a test
// (not by wall-clock RSS windows): small blocks and mmapped large ones. The
// sanitizers keep their own heap, which this does not see: under them a
// bound on it holds trivially.
#include <malloc.h>

#include <cstddef>

namespace zudiro_test {

inline std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace zudiro_test
