#pragma once

// The top-level "id" of a JSON-RPC message, read without parsing the whole
// message: the quick look walks the outer object's members and builds
// nothing; the full reading stops at the id.

#include <cstddef>
#include <string>

#include "common_interface/export.h"

namespace kesh {
namespace vorn_sdk {

// The raw text of the value of the first top-level member written "id"
// (a string with its quotes, a number, true or false) in `*id`, `*id_size`.
// Returns false for an id that is null, an object or an array, and for text
// this look does not follow (then use topLevelIdJson). No allocation, no
// recursion. Thread-safe, never throws.
ZUDIRO_API bool quickTopLevelId(const char* text, std::size_t size, const char** id,
                                std::size_t* id_size) noexcept;

// The compact JSON of the message's top-level "id" as the JSON library reads
// it, stopping there; empty when the message has none usable (null, an
// object or an array) or is not JSON up to that point. Thread-safe; throws
// std::bad_alloc.
ZUDIRO_API std::string topLevelIdJson(const char* text, std::size_t size);

}  // namespace vorn_sdk
}  // namespace kesh
