/*
 * Builds outgoing frames and takes incoming ones apart. Building makes a checked header first,
 * then appends it and the payload to the caller's vector. Parsing is a state machine whose
 * position, partial length and partial payload live in members, so a frame may span many parse
 * calls. Bytes pass through the marker, type and length states to beginPayload, then through
 * appendPayload until report delivers the frame and expects the next marker.
 */
#include "src/frame/frame_codec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace kesh {
namespace vorn_sdk {

namespace {

// The most a frame may reserve before its bytes arrive: the peer's length
// field alone must not make us ask for up to 2 GiB.
constexpr std::size_t kUpfrontReserve = std::size_t{64} * 1024;

static_assert(kMaxFramePayload ==
                  static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()),
              "the length count is a signed 32-bit integer");

}  // namespace

std::size_t buildFrameHeader(char type, std::size_t size, std::uint8_t (&out)[8]) {
  int length_bytes;
  std::size_t max_size;
  switch (type) {
    case 0:
      length_bytes = 2;
      max_size = 0xFFFF;
      break;
    case 1:
      length_bytes = 4;
      max_size = kMaxFramePayload;
      break;
    default:
      throw std::invalid_argument("frame type " + std::to_string(static_cast<int>(type)) +
                                  " carries no payload length");
  }
  // Both refusals come before the first write to out, which is how a failed call leaves it
  // unchanged.
  if (size > max_size) {
    throw std::length_error("frame payload of " + std::to_string(size) + " bytes exceeds " +
                            std::to_string(max_size));
  }
  out[0] = 'S';
  out[1] = 'O';
  out[2] = 'F';
  out[3] = static_cast<std::uint8_t>(type);
  for (int i = 0; i < length_bytes; ++i) {
    // Highest byte first: size 300 with type 0 writes 300 >> 8 = 1, then the low byte 44.
    out[4 + i] = static_cast<std::uint8_t>(size >> (8 * (length_bytes - 1 - i)));
  }
  return 4 + static_cast<std::size_t>(length_bytes);
}

void buildFrame(char type, const void* data, std::size_t size, std::vector<std::uint8_t>& out) {
  std::uint8_t header[8];
  // Runs before out is touched, so a bad type or size throws with out intact.
  const std::size_t header_size = buildFrameHeader(type, size, header);

  // The payload may live inside `out`; find it again after reserve moves it.
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::uint8_t* old_begin = out.data();
  // The function objects give a total order even for pointers into unrelated buffers, where the
  // built-in operators promise none.
  const bool inside = size > 0 && std::less_equal<const std::uint8_t*>()(old_begin, bytes) &&
                      std::less<const std::uint8_t*>()(bytes, old_begin + out.size());
  const std::size_t offset = inside ? static_cast<std::size_t>(bytes - old_begin) : 0;

  const std::size_t at = out.size();
  out.reserve(at + header_size + size);
  // reserve may have freed the old storage, so the source is found again by its offset.
  if (inside) bytes = out.data() + offset;
  // Grown in place (capacity is reserved), so `bytes` stays valid; the source
  // never overlaps the new tail.
  out.resize(at + header_size + size);
  std::memcpy(out.data() + at, header, header_size);
  // An empty payload may come with a null data pointer, which memcpy must not be given.
  if (size > 0) std::memcpy(out.data() + at + header_size, bytes, size);
}

void buildRtdeFrame(const std::vector<std::uint8_t>& payload, std::vector<std::uint8_t>& out) {
  // The size is read before buildFrame grows out, so passing one vector as both works: 3 bytes
  // become 3 + 6 + 3 = 12.
  buildFrame(0, payload.data(), payload.size(), out);
}

FrameParser::FrameParser(FrameCallback callback, std::size_t max_payload)
    : callback_(std::move(callback)), max_payload_(std::min(max_payload, kMaxFramePayload)) {}

int FrameParser::parse(const char* data, std::size_t size, const FrameCallback& callback) {
  int result = 0;
  const char* p = data;
  const char* const end = data + size;
  // Every state consumes at least one byte per pass, so the loop ends; -1 is remembered but does
  // not stop the parsing.
  while (p < end) {
    switch (state_) {
      case kExpectS:
        if (*p++ == 'S') {
          state_ = kExpectO;
        } else {
          result = -1;
        }
        break;
      case kExpectO:
      case kExpectF:
        // A byte that breaks the marker is consumed, never retried as "S".
        if (*p++ == (state_ == kExpectO ? 'O' : 'F')) {
          state_ = state_ == kExpectO ? kExpectF : kExpectType;
        } else {
          state_ = kExpectS;
          result = -1;
        }
        break;
      case kExpectType:
        type_ = *p++;
        length_accumulator_ = 0;
        // A type without a length field goes straight to beginPayload with a length of 0 and is
        // reported as an empty frame.
        length_bytes_left_ = type_ == 0 ? 2 : type_ == 1 ? 4 : 0;
        if (length_bytes_left_ > 0) {
          state_ = kLength;
        } else {
          beginPayload(callback);
        }
        break;
      case kLength:
        // The cast prevents sign extension where char is signed, which would overwrite the higher
        // bytes. Bytes 0x01 0x2C give 1 * 256 + 44 = 300.
        length_accumulator_ = (length_accumulator_ << 8) | static_cast<std::uint8_t>(*p++);
        if (--length_bytes_left_ == 0) beginPayload(callback);
        break;
      case kPayload: {
        // At least 1 here, because beginPayload has already reported zero-length frames and a full
        // payload leaves this state at once.
        const std::size_t need = static_cast<std::size_t>(length_) - payload_.size();
        const std::size_t n = std::min(need, static_cast<std::size_t>(end - p));
        appendPayload(p, n);
        p += n;
        if (n == need) report(callback);
        break;
      }
    }
  }
  return result;
}

void FrameParser::reset() noexcept {
  state_ = kExpectS;
  type_ = 0;
  length_ = 0;
  length_accumulator_ = 0;
  length_bytes_left_ = 0;
  payload_.clear();
}

void FrameParser::trim() noexcept {
  // A buffer within the limit returns early, and then a partial frame stays as it is.
  if (payload_.capacity() <= kKeptReadBytes) return;
  reset();
  // clear would keep the capacity; swapping with an empty vector releases it.
  std::vector<char>().swap(payload_);
}

void FrameParser::beginPayload(const FrameCallback& callback) {
  if (length_accumulator_ > max_payload_) {
    // Copied first, since reset zeroes the accumulator that the message needs.
    const std::uint32_t length = length_accumulator_;
    reset();
    throw std::length_error("frame length " + std::to_string(length) + " exceeds " +
                            std::to_string(max_payload_));
  }
  length_ = static_cast<std::int32_t>(length_accumulator_);
  // Needed although report clears too: a callback that throws skips that clear and leaves its
  // payload behind.
  payload_.clear();
  payload_.reserve(std::min(static_cast<std::size_t>(length_), kUpfrontReserve));
  state_ = kPayload;
  // An empty frame is complete now; it must not wait for unrelated bytes.
  if (length_ == 0) report(callback);
}

void FrameParser::appendPayload(const char* data, std::size_t n) {
  // Never exceeds length_, because parse passes no more than the frame still needs. With capacity
  // 65536, length 100000 and 70000 wanted, doubling gives 131072 and the cap brings it to 100000.
  const std::size_t wanted = payload_.size() + n;
  if (wanted > payload_.capacity()) {
    // Grow geometrically with the bytes that arrive, never past this frame.
    payload_.reserve(
        std::min(static_cast<std::size_t>(length_), std::max(wanted, 2 * payload_.capacity())));
  }
  payload_.insert(payload_.end(), data, data + n);
}

void FrameParser::report(const FrameCallback& callback) {
  // The next byte starts the next frame, even when the callback throws.
  state_ = kExpectS;
  length_ = 0;
  const FrameCallback& target = callback ? callback : callback_;
  if (target) {
    // Gives the callback a valid pointer for an empty payload, where data() could be null.
    char none = 0;
    target(payload_.empty() ? &none : payload_.data(), payload_.size(), type_);
  }
  // Keeps the capacity for the next frame.
  payload_.clear();
}

}  // namespace vorn_sdk
}  // namespace kesh
