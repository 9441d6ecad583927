#include "common_interface/json/json_text.h"

#include "common_interface/json/json_scan.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace jsonrpccxx {

namespace {

using json = nlohmann::json;

// The JSON library's own writer, kept per thread and pointed at the string
// being written: building one costs an allocation and a locale look-up.
class Writer {
 public:
  Writer() : output_(std::make_shared<Output>()), serializer_(output_, ' ') {}

  void write(std::string& out, const json& value) {
    output_->target = &out;
    serializer_.dump(value, false, false, 0);
  }

 private:
  struct Output : nlohmann::detail::output_adapter_protocol<char> {
    std::string* target = nullptr;
    void write_character(char c) override { target->push_back(c); }
    void write_characters(const char* s, std::size_t n) override { target->append(s, n); }
  };

  std::shared_ptr<Output> output_;
  nlohmann::detail::serializer<json> serializer_;
};

}  // namespace

bool plainJsonText(const char* text, std::size_t size) noexcept {
  return kesh::vorn_sdk::plainJsonRunEnd(text, text + size) == text + size;
}

void appendJson(std::string& out, const json& value) {
  static thread_local Writer writer;
  writer.write(out, value);
}

void appendJsonString(std::string& out, const char* text, std::size_t size) {
  appendJsonString(out, text, size, nullptr, 0);
}

void appendJsonString(std::string& out, const char* first, std::size_t first_size,
                      const char* second, std::size_t second_size) {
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
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  return nlohmann::detail::to_chars(out, out + kMaxJsonNumber, value);
}

char* writeJsonNumber(char* out, std::int64_t value) noexcept {
  return std::to_chars(out, out + kMaxJsonNumber, value).ptr;
}

char* writeJsonNumber(char* out, std::uint64_t value) noexcept {
  return std::to_chars(out, out + kMaxJsonNumber, value).ptr;
}

}  // namespace jsonrpccxx
