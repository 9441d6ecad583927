#pragma once

#include <cstddef>
#include <string>

namespace kesh {
namespace vorn_sdk {

// The terminator of a script text and of an event batch.
constexpr char kScriptTerminator[] = "\r\n\r\n";
constexpr std::size_t kScriptTerminatorSize = 4;

// Cuts a complete event batch (JSON objects separated by white space, ending
// with the terminator) into event texts and hands each to sink(std::string),
// in order. A boundary is "}", one or more of " \t\n\v\f\r", then "{": the
// text before it keeps its "}", the next text begins with "{", the white space
// is dropped and the last text keeps the terminator. Braces inside JSON
// strings (quotes, backslash escapes) are not boundaries, so an event is never
// cut inside a string value. Linear in the batch size; never throws except
// what sink throws and std::bad_alloc.
template <typename Sink>
void splitEventBatch(const std::string& batch, Sink&& sink) {
  const std::size_t size = batch.size();
  std::size_t start = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = batch[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
      continue;
    }
    if (c != '}') continue;
    std::size_t j = i + 1;
    while (j < size && (batch[j] == ' ' || (batch[j] >= '\t' && batch[j] <= '\r'))) ++j;
    if (j > i + 1 && j < size && batch[j] == '{') {
      sink(batch.substr(start, i + 1 - start));
      start = j;
      i = j - 1;  // the loop steps onto the "{"
    }
  }
  sink(batch.substr(start));
}

}  // namespace vorn_sdk
}  // namespace kesh
