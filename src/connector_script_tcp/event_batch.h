#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace kesh {
namespace vorn_sdk {

// The terminator of a script text and of an event batch.
constexpr char kScriptTerminator[] = "\r\n\r\n";
constexpr std::size_t kScriptTerminatorSize = 4;

namespace detail {

inline bool isBatchSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Calls cut(end, next) for each boundary in text[begin, end): `end` is one
// past the "}" that ends an event, `next` the "{" that begins the next one.
// A boundary is "}", one or more of " \t\n\v\f\r", then "{". With
// string_aware, braces inside JSON strings (quotes, backslash escapes) are no
// boundaries, and the scan starts where the event parser's repair of a lost
// opening puts it: inside a string unless the text begins with "{" or '"'.
// Returns whether the scan ended inside a string.
template <typename Cut>
bool scanEventBoundaries(const std::string& text, std::size_t begin, std::size_t end,
                         bool string_aware, Cut&& cut) {
  bool in_string = string_aware && !(begin < end && (text[begin] == '{' || text[begin] == '"'));
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"' && string_aware) {
      in_string = true;
      continue;
    }
    if (c != '}') continue;
    std::size_t j = i + 1;
    while (j < end && isBatchSpace(text[j])) ++j;
    if (j > i + 1 && j < end && text[j] == '{') {
      cut(i + 1, j);
      i = j - 1;  // the loop steps onto the "{"
    }
  }
  return in_string;
}

// Calls emit(first, last) for each event text of the batch text[begin, end),
// in order. Boundaries are sought outside JSON strings; when that scan ends
// inside a string (an event with a lost or unbalanced quote), the batch is
// cut at every boundary instead, so one bad event does not swallow the rest.
template <typename Emit>
void cutEventBatch(const std::string& text, std::size_t begin, std::size_t end, Emit&& emit) {
  const bool unbalanced =
      scanEventBoundaries(text, begin, end, true, [](std::size_t, std::size_t) {});
  std::size_t start = begin;
  scanEventBoundaries(text, begin, end, !unbalanced, [&](std::size_t cut_end, std::size_t next) {
    emit(start, cut_end);
    start = next;
  });
  emit(start, end);
}

}  // namespace detail

// Cuts one complete event batch (JSON objects separated by white space,
// ending with the terminator) into event texts and hands each to
// sink(std::string), in order. The text before a boundary keeps its "}", the
// next text begins with "{", the white space between is dropped and the last
// text keeps the terminator (see detail::cutEventBatch for where boundaries
// lie). Linear in the batch size; never throws except what sink throws and
// std::bad_alloc.
template <typename Sink>
void splitEventBatch(const std::string& batch, Sink&& sink) {
  detail::cutEventBatch(batch, 0, batch.size(), [&](std::size_t first, std::size_t last) {
    sink(batch.substr(first, last - first));
  });
}

// Cuts text holding one or more complete batches, each ending with the
// terminator, batch by batch as splitEventBatch does; a batch of white space
// alone holds no event. The last event text is text's own buffer (moved, its
// front erased), so one large event is never copied. Never throws except
// what sink throws and std::bad_alloc.
template <typename Sink>
void splitEventBatches(std::string text, Sink&& sink) {
  std::size_t pending_first = std::string::npos;  // the event held back, so the last one moves
  std::size_t pending_last = 0;
  const auto emit = [&](std::size_t first, std::size_t last) {
    if (pending_first != std::string::npos)
      sink(text.substr(pending_first, pending_last - pending_first));
    pending_first = first;
    pending_last = last;
  };
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t at = text.find(kScriptTerminator, begin);
    const std::size_t end = at == std::string::npos ? text.size() : at + kScriptTerminatorSize;
    std::size_t first_visible = begin;
    while (first_visible < end && detail::isBatchSpace(text[first_visible])) ++first_visible;
    if (first_visible < end) detail::cutEventBatch(text, begin, end, emit);
    begin = end;
  }
  if (pending_first == std::string::npos) return;
  text.resize(pending_last);
  text.erase(0, pending_first);
  sink(std::move(text));
}

}  // namespace vorn_sdk
}  // namespace kesh
