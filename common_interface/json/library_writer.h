#pragma once

// The one place that reaches into the JSON library's internal namespace
// (nlohmann::detail): its writer, kept per thread, and its shortest text of
// a double. Neither is the library's public interface, and an update of the
// library may change them; nothing else in the project names them, so such a
// change breaks the build of library_writer.cpp or its comparison test
// (tests/test_json_library_writer.cpp) and nothing else. The public way,
// dump(), builds a new writer and a new string for every text, and the
// standard library's shortest double differs from dump()'s (1.0 is written 1).

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "common_interface/export.h"

namespace kesh {
namespace vorn_sdk {

// Appends what value.dump() writes to `out`. Throws nlohmann::json::type_error
// 316 for a string that is not UTF-8 (`out` then holds a part of the text),
// std::bad_alloc. Thread-safe: each thread has its own writer.
ZUDIRO_API void appendLibraryDump(std::string& out, const nlohmann::json& value);

// What dump() writes for a finite double, into [first, last) (at least 32
// bytes); returns the end. Thread-safe, never throws.
ZUDIRO_API char* libraryDoubleText(char* first, char* last, double value) noexcept;

}  // namespace vorn_sdk
}  // namespace kesh
