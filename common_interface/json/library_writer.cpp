#include "common_interface/json/library_writer.h"

#include <memory>

#include <nlohmann/json.hpp>

namespace kesh {
namespace vorn_sdk {

namespace {

// The library's own writer pointed at the string being written: building one
// costs an allocation and a locale look-up, so each thread keeps one.
class Writer {
 public:
  Writer() : output_(std::make_shared<Output>()), serializer_(output_, ' ') {}

  void write(std::string& out, const nlohmann::json& value) {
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
  nlohmann::detail::serializer<nlohmann::json> serializer_;
};

}  // namespace

void appendLibraryDump(std::string& out, const nlohmann::json& value) {
  static thread_local Writer writer;
  writer.write(out, value);
}

char* libraryDoubleText(char* first, char* last, double value) noexcept {
  return nlohmann::detail::to_chars(first, last, value);
}

}  // namespace vorn_sdk
}  // namespace kesh
