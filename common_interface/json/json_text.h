#pragma once

// Compact JSON text, byte for byte what nlohmann::json::dump() writes for the
// same value (members in key order, numbers in the library's shortest form,
// strings escaped alike, invalid UTF-8 refused with the library's
// type_error 316), written straight into the caller's text: no temporary
// value for a number or a plain string, and one writer per thread instead of
// a new one per text. Thread-safe. All may throw std::bad_alloc.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "common_interface/export.h"

namespace kesh {
namespace vorn_sdk {

// Whether `size` bytes at `text` are printable ASCII other than the quote and
// the backslash: a JSON string of them is the text between quotes.
ZUDIRO_API bool plainJsonText(const char* text, std::size_t size) noexcept;

// Append-only text with room for `Inline` bytes in place, so a short text
// (a number, a short array, a name) needs no allocation.
template <std::size_t Inline>
class SmallText {
 public:
  SmallText() = default;
  SmallText(const SmallText&) = delete;
  SmallText& operator=(const SmallText&) = delete;

  const char* data() const noexcept { return spilled_ ? heap_.data() : inline_; }
  std::size_t size() const noexcept { return spilled_ ? heap_.size() : size_; }
  void clear() noexcept {
    size_ = 0;
    heap_.clear();
    spilled_ = false;
  }

  void append(const char* s, std::size_t n) {
    if (!spilled_ && size_ + n <= Inline) {
      std::memcpy(inline_ + size_, s, n);
      size_ += n;
    } else {
      spill().append(s, n);
    }
  }
  void push(char c) {
    if (!spilled_ && size_ < Inline) {
      inline_[size_++] = c;
    } else {
      spill().push_back(c);
    }
  }
  // Room for `n` bytes to be written in place, or null; commit() what was.
  char* room(std::size_t n) noexcept {
    return !spilled_ && size_ + n <= Inline ? inline_ + size_ : nullptr;
  }
  void commit(std::size_t n) noexcept { size_ += n; }

 private:
  std::string& spill() {
    if (!spilled_) {
      heap_.assign(inline_, size_);
      spilled_ = true;
    }
    return heap_;
  }

  char inline_[Inline];
  std::size_t size_ = 0;
  bool spilled_ = false;
  std::string heap_;
};

// Any JSON value. Throws nlohmann::json::type_error 316 for a string that is
// not UTF-8.
ZUDIRO_API void appendJson(std::string& out, const nlohmann::json& value);
// A string value. Throws nlohmann::json::type_error 316 when it is not UTF-8.
ZUDIRO_API void appendJsonString(std::string& out, const char* text, std::size_t size);
// The concatenation of two texts as one string value (a method name from its
// prefix and its name). Throws as appendJsonString.
ZUDIRO_API void appendJsonString(std::string& out, const char* first, std::size_t first_size,
                                 const char* second, std::size_t second_size);

// Numbers into `out` (at least kMaxJsonNumber bytes); return the end. A
// double that is NaN or infinite is written null, as dump() writes it.
constexpr std::size_t kMaxJsonNumber = 32;
ZUDIRO_API char* writeJsonNumber(char* out, double value) noexcept;
ZUDIRO_API char* writeJsonNumber(char* out, std::int64_t value) noexcept;
ZUDIRO_API char* writeJsonNumber(char* out, std::uint64_t value) noexcept;

template <std::size_t Inline, typename Number>
void appendJsonNumber(SmallText<Inline>& out, Number value) {
  if (char* at = out.room(kMaxJsonNumber)) {
    out.commit(static_cast<std::size_t>(writeJsonNumber(at, value) - at));
    return;
  }
  char buffer[kMaxJsonNumber];
  out.append(buffer, static_cast<std::size_t>(writeJsonNumber(buffer, value) - buffer));
}
template <std::size_t Inline>
void appendJsonString(SmallText<Inline>& out, const char* text, std::size_t size) {
  if (plainJsonText(text, size)) {
    out.push('"');
    out.append(text, size);
    out.push('"');
    return;
  }
  std::string escaped;
  appendJsonString(escaped, text, size);
  out.append(escaped.data(), escaped.size());
}
template <std::size_t Inline>
void appendJson(SmallText<Inline>& out, const nlohmann::json& value) {
  std::string text;
  appendJson(text, value);
  out.append(text.data(), text.size());
}

}  // namespace vorn_sdk
}  // namespace kesh
