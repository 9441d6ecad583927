#pragma once

// The frame that carries every message on the JSON-RPC and real-time
// channels: "S" "O" "F", a type byte, the payload length big-endian (2 bytes
// for type 0, 4 bytes for type 1, none for any other type, whose payload is
// empty), then the payload. No checksum, no trailer; frames follow each other
// without gaps.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/json/peer_bounds.h"

namespace kesh {
namespace vorn_sdk {

// The longest payload a frame can carry: a type-1 length field holds up to
// 2^31 - 1 (the reader's signed length count); type 0 holds up to 65535.
constexpr std::size_t kMaxFramePayload = 0x7FFFFFFF;

// Receives one complete frame: its payload (valid only during the call), the
// payload length and the type byte.
using FrameCallback = std::function<void(char* payload, std::size_t length, char type)>;

// Appends one frame of `type` 0 or 1 around `size` bytes at `data` to `out`,
// reserving room for the whole frame first. `data` may point into `out`.
// Throws std::length_error when the length does not fit the type's length
// field (above 65535 for type 0, above 2147483647 for type 1) and
// std::invalid_argument for any other type; `out` is then unchanged.
// Thread-safe for distinct `out` vectors.
ZUDIRO_API void buildFrame(char type, const void* data, std::size_t size,
                           std::vector<std::uint8_t>& out);

// Writes the header of a frame of `type` 0 or 1 around `size` payload bytes
// ("SOF", the type, the length) to `out` and returns its size (6 or 8), so a
// payload can be written beside it without being copied into a frame. Throws
// as buildFrame does; `out` is then unchanged. Thread-safe.
ZUDIRO_API std::size_t buildFrameHeader(char type, std::size_t size, std::uint8_t (&out)[8]);

// Appends one type-0 (real-time) frame around `payload` to `out`. A payload
// above 65535 bytes throws std::length_error and appends nothing: a truncated
// length would desynchronise the stream. `payload` and `out` may be the same.
ZUDIRO_API void buildRtdeFrame(const std::vector<std::uint8_t>& payload,
                               std::vector<std::uint8_t>& out);

// Incremental reader of a frame stream: bytes go in as they arrive, split at
// any position, and every completed frame is reported once, in order, by the
// call that completes it. A frame with an empty payload is reported as soon as
// its header is complete.
//
// Bytes that break the "SOF" marker are skipped one at a time. A byte that
// breaks the marker after "S" or "SO" is consumed, not looked at again as a
// possible "S": the bytes "S" "S" "O" "F" lose the frame whose marker begins
// at the second "S".
//
// Memory follows the bytes that arrive, not the length the peer announces: at
// most 64 KiB is reserved up front, and the payload buffer keeps its capacity
// from frame to frame, so a stream of similar frames allocates only for the
// first. A length above the parser's bound is refused as soon as its header
// is complete (the default bound is kMaxPeerMessageBytes; a channel sets its
// own: the real-time channel a tighter one, the JSON-RPC transport the
// frame's own, kMaxFramePayload).
//
// Not thread-safe: one parser belongs to one thread at a time. Not reentrant:
// a callback must not call parse or reset on the same parser.
class ZUDIRO_API FrameParser {
 public:
  // `callback` (may be empty) receives the frames that parse is not given a
  // callback for; `max_payload` is the largest payload accepted (at most
  // kMaxFramePayload).
  explicit FrameParser(FrameCallback callback = nullptr,
                       std::size_t max_payload = kMaxPeerMessageBytes);

  // Consumes `size` bytes at `data`. Each completed frame goes to `callback`
  // when it is not empty, else to the parser's own callback, else it is
  // dropped. Returns -1 when this call skipped at least one byte, else 0.
  //
  // Throws std::length_error when a length exceeds the parser's bound (or a
  // type-1 length is 2^31 or more): the parser has already returned to
  // expecting "S", so later bytes resynchronise, but the bytes of this call
  // after that length field are not consumed. An
  // exception from a callback passes through in the same way (the reported
  // frame is done; the bytes after it in this call are not consumed). May
  // throw std::bad_alloc while collecting a payload.
  int parse(const char* data, std::size_t size, const FrameCallback& callback = nullptr);

  // Drops any partial frame and returns to expecting "S": type 0, length 0,
  // payload emptied, its capacity kept.
  void reset() noexcept;

  // Lets the payload buffer go when it grew beyond kKeptReadBytes (after a
  // large frame), so one large message does not hold its memory for good.
  // Only between frames or on a reset parser: a partial frame is dropped.
  void trim() noexcept;

  // The payload buffer's capacity, for diagnostics.
  std::size_t payloadCapacity() const noexcept { return payload_.capacity(); }
  std::size_t maxPayload() const noexcept { return max_payload_; }

 private:
  enum State { kExpectS, kExpectO, kExpectF, kExpectType, kLength, kPayload };

  // Header complete: begins collecting the payload, or reports an empty one.
  void beginPayload(const FrameCallback& callback);
  void appendPayload(const char* data, std::size_t n);
  void report(const FrameCallback& callback);

  FrameCallback callback_;
  std::size_t max_payload_;
  State state_ = kExpectS;
  char type_ = 0;
  std::int32_t length_ = 0;
  std::uint32_t length_accumulator_ = 0;
  int length_bytes_left_ = 0;
  std::vector<char> payload_;
};

}  // namespace vorn_sdk
}  // namespace kesh
