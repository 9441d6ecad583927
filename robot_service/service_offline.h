#pragma once

// Limits of the offline track that protect the caller from a stuck controller
// and the process from a track file without line feeds, and the track file's
// line reader. Internal to the library.

#include <cstddef>

namespace kesh {
namespace robot_service {

// Validity polls of the path buffer before a track start gives up: 60 s at
// one poll every 5 ms.
constexpr int kOfflineTrackPollLimit = 12000;
// Characters of one track-file line without its line feed (1 MiB). A longer
// line refuses the file as a whole; nothing else bounds a file, which may hold
// any number of lines.
constexpr std::size_t kOfflineTrackFileMaxLineLength = std::size_t{1} << 20;

struct OfflineTrackLimits {
  int polls;
};

// The process-wide limits in force (the constants above unless a test
// replaced them). Thread-safe, never throws.
OfflineTrackLimits offlineTrackLimits() noexcept;
// Test hook: replaces the process-wide limits and returns the previous ones.
// Thread-safe, never throws.
OfflineTrackLimits setOfflineTrackLimits(OfflineTrackLimits limits) noexcept;

// Reads the joint angles of one track-file line [begin, end) (without its
// line feed) into q, which the caller has zeroed: up to six numbers as the
// formatted extraction of a double reads them in the classic locale, with
// one non-blank separator character (blanks before it allowed) between two;
// reading stops at the sixth number or at the first text that does not go on
// in that pattern, an out-of-range number included. Never throws; thread-safe.
void parseTrackLine(const char* begin, const char* end, double q[6]) noexcept;

}  // namespace robot_service
}  // namespace kesh
