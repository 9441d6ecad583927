#pragma once

// Bounds on what a peer sends, one set for the three channels (JSON-RPC,
// real-time, script): a value nested deeper than kMaxPeerDepth is refused
// while it is parsed, before any recursive copy, dump or conversion could
// run out of stack; one message (the real-time connection table, a script
// event batch) is at most kMaxPeerMessageBytes; a read buffer that grew for
// a large message is trimmed back to kKeptReadBytes. A channel's own bound
// is stated in its header: tighter for the real-time packet, and for a
// JSON-RPC reply the frame's own (2^31 - 1 bytes, kMaxFramePayload), the
// buffer growing only as its bytes arrive. The reader that applies them to
// JSON and CBOR values is peer_json.h.

#include <cstddef>
#include <stdexcept>

namespace kesh {
namespace vorn_sdk {

// The deepest value accepted, the outermost array or object being level 1.
constexpr std::size_t kMaxPeerDepth = 512;
// The largest message a peer may send on any channel.
constexpr std::size_t kMaxPeerMessageBytes = std::size_t(64) << 20;
// The most buffer kept from one message to the next.
constexpr std::size_t kKeptReadBytes = std::size_t(1) << 20;

// A peer's value nests deeper than kMaxPeerDepth. what() is
// "nesting deeper than 512 levels".
class PeerDepthError : public std::runtime_error {
 public:
  PeerDepthError();
};

}  // namespace vorn_sdk
}  // namespace kesh
