/*
 * Writes strings and numbers as JSON text, with a short path for strings that need no escaping.
 * Those are copied between quotes after a scan; other strings, like whole values, go through the
 * library's writer, which escapes them and refuses bad UTF-8. The number writers fill the caller's
 * buffer and add no terminator.
 */
#include "common_interface/json/json_text.h"

#include "common_interface/json/json_scan.h"
#include "common_interface/json/library_writer.h"

#include <charconv>
#include <cmath>

namespace kesh {
namespace vorn_sdk {

using json = nlohmann::json;

bool plainJsonText(const char* text, std::size_t size) noexcept {
  return plainJsonRunEnd(text, text + size) == text + size;
}

void appendJson(std::string& out, const json& value) { appendLibraryDump(out, value); }

void appendJsonString(std::string& out, const char* text, std::size_t size) {
  appendJsonString(out, text, size, nullptr, 0);
}

void appendJsonString(std::string& out, const char* first, std::size_t first_size,
                      const char* second, std::size_t second_size) {
  // A UTF-8 character split across the two parts, such as C3 then A9, fails this test and is
  // judged only once joined.
  if (plainJsonText(first, first_size) && plainJsonText(second, second_size)) {
    out += '"';
    out.append(first, first_size);
    out.append(second, second_size);
    out += '"';
    return;
  }
  // Escapes and the UTF-8 check: the library's writer.
  std::string joined(first, first_size);
  joined.append(second, second_size);
  appendJson(out, json(std::move(joined)));
}

char* writeJsonNumber(char* out, double value) noexcept {
  if (!std::isfinite(value)) {
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the text ends at the pointer returned
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  return libraryDoubleText(out, out + kMaxJsonNumber, value);
}

char* writeJsonNumber(char* out, std::int64_t value) noexcept {
  // The longest value, -9223372036854775808, takes 20 bytes, so the conversion cannot run out of
  // room and its error code is not read.
  return std::to_chars(out, out + kMaxJsonNumber, value).ptr;
}

char* writeJsonNumber(char* out, std::uint64_t value) noexcept {
  return std::to_chars(out, out + kMaxJsonNumber, value).ptr;
}

}  // namespace vorn_sdk
}  // namespace kesh
