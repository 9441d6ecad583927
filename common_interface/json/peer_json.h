#pragma once

// The bounded reader of a peer's JSON and CBOR values, shared by the three
// channels: nesting beyond kMaxPeerDepth is refused while the value is read
// (peer_bounds.h), and no declared count or length is trusted.

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "common_interface/json/peer_bounds.h"

namespace kesh {
namespace vorn_sdk {

// Parses exactly one JSON text (white space around it allowed) into `out`,
// reusing `out`'s nodes where the shapes match, so a stream of values of one
// shape allocates little. A NUL byte outside a string ends the text, as it
// does for the JSON library (a controller may end its texts with one): the
// bytes after it are not read, so "[1]", NUL, "xyz" reads as [1]. Throws
// nlohmann::json::parse_error for a syntax error, nlohmann::json::out_of_range
// for a number beyond double, and PeerDepthError for nesting beyond
// kMaxPeerDepth; `out` is then null. A container is sized by the elements
// that arrive, never by a count the peer declares. Thread-safe for distinct
// `out`. `saw_text`, when given, is set to whether the value holds a string
// or an object key (whose UTF-8 only a dump checks).
void parsePeerJson(const char* first, std::size_t size, nlohmann::json& out,
                   bool* saw_text = nullptr);

// Parses exactly one JSON text as parsePeerJson does (the same bounds, the
// same end at a NUL byte, the same exceptions for the same texts), but keeps
// only some members of a top-level object: the value of the member named
// names[i] goes into *outs[i] (of a repeated name, the last), found[i] tells
// whether it was there; every other value is checked and dropped without
// being built. Returns whether the text is an object (else nothing is kept).
// The usual text (no \u escape, nesting of at most 64 levels, numbers that
// convert exactly) is read without the JSON library's lexer; anything else by
// the library, which decides and words every failure. On a failure the outs
// are null. Thread-safe for distinct outs.
bool parsePeerJsonMembers(const char* first, std::size_t size, const std::string_view* names,
                          nlohmann::json* const* outs, bool* found, std::size_t count);

// Decodes exactly one CBOR item into `out` as parsePeerJson does. Returns
// false (and leaves `out` null) when the bytes are not exactly one CBOR
// item, and when it holds a negative integer below -2^63, which no 64-bit
// integer holds (the JSON library would wrap it to a positive number);
// -2^63 itself is read. Throws PeerDepthError for nesting beyond
// kMaxPeerDepth (`out` null). A declared length is never trusted beyond the
// bytes that arrive.
bool decodePeerCbor(const char* first, std::size_t size, nlohmann::json& out,
                    bool* saw_text = nullptr);

}  // namespace vorn_sdk
}  // namespace kesh
