#pragma once

// Limits of the offline track that protect the caller from a stuck controller
// and from a hostile track file. Internal to the library.

#include <cstddef>

namespace kesh {
namespace robot_service {

// Validity polls of the path buffer before a track start gives up: 60 s at
// one poll every 5 ms.
constexpr int kOfflineTrackPollLimit = 12000;
// Lines of one track file; a longer file is refused as a whole.
constexpr std::size_t kOfflineTrackFileMaxLines = 100000;
// Characters of one track-file line without its line feed; a file with a
// longer line is refused as a whole.
constexpr std::size_t kOfflineTrackFileMaxLineLength = 4096;

struct OfflineTrackLimits {
  int polls;
  std::size_t fileLines;
};

// The process-wide limits in force (the constants above unless a test
// replaced them). Thread-safe, never throws.
OfflineTrackLimits offlineTrackLimits() noexcept;
// Test hook: replaces the process-wide limits and returns the previous ones.
// Thread-safe, never throws.
OfflineTrackLimits setOfflineTrackLimits(OfflineTrackLimits limits) noexcept;

}  // namespace robot_service
}  // namespace kesh
