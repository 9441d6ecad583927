#pragma once

// The scan every JSON reader and writer of the channels shares: the run of
// bytes that stand in a JSON string as they are, eight at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kesh {
namespace vorn_sdk {

namespace json_scan_detail {
// Per byte of v, the high bit set where the byte is special: it has the high
// bit itself, it is below 0x20 (v - 0x20 borrows), it equals '"' or '\\'
// (v ^ c has a zero byte). A borrow or a false zero only ever shows above a
// byte that is special itself, so the lowest flagged byte is the first
// special one.
inline std::uint64_t specialBytes(std::uint64_t v) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t quote = v ^ (kOnes * '"');
  const std::uint64_t backslash = v ^ (kOnes * '\\');
  return (v | (v - kOnes * 0x20) | ((quote - kOnes) & ~quote) |
          ((backslash - kOnes) & ~backslash)) &
         kHigh;
}
}  // namespace json_scan_detail

// The first byte in [p, end) that is not printable ASCII or is '"' or '\\'
// (a byte below 0x20, at or above 0x80, the quote or the backslash), or end.
// Such a run is its own JSON string text. Sixteen bytes at a time where the
// processor has SSE2, else eight (little endian); reads nothing outside
// [p, end). Thread-safe, never throws.
inline const char* plainJsonRunEnd(const char* p, const char* end) noexcept {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte order of the scan");
  const char* const start = p;
#ifdef __SSE2__
  if (end - p >= 16) {
    // Per byte: below 0x20 or at or above 0x80 (a signed byte below 0x20),
    // '"' or '\\'. Exact per byte, so earlier plain bytes never flag.
    const auto special = [](const char* at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i flags = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
      return static_cast<unsigned>(_mm_movemask_epi8(flags));
    };
    for (; end - p >= 16; p += 16) {
      if (const unsigned m = special(p)) return p + __builtin_ctz(m);
    }
    if (p == end) return end;
    if (const unsigned m = special(end - 16)) return end - 16 + __builtin_ctz(m);
    return end;
  }
#endif
  std::uint64_t v;
  while (end - p >= 8) {
    std::memcpy(&v, p, 8);
    if (const std::uint64_t special = json_scan_detail::specialBytes(v))
      return p + (__builtin_ctzll(special) >> 3);
    p += 8;
  }
  if (p == end) return end;
  if (end - start >= 8) {
    // The last eight bytes: those before p were found plain, so they flag
    // nothing and the lowest flag is the first special byte.
    std::memcpy(&v, end - 8, 8);
    if (const std::uint64_t special = json_scan_detail::specialBytes(v))
      return end - 8 + (__builtin_ctzll(special) >> 3);
    return end;
  }
  for (; p < end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return p;
  }
  return end;
}

}  // namespace vorn_sdk
}  // namespace kesh
