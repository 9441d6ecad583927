#include "common_interface/json/top_level_id.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "common_interface/json/json_scan.h"

namespace kesh {
namespace vorn_sdk {

namespace {

// Reads the top-level "id" of a JSON-RPC message and stops there, so a
// message is not parsed in full to find it. `id` is the id's compact JSON,
// empty when the message has none usable (null, an object or an array) or is
// not JSON up to that point.
class IdScanner : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string id;

  bool null() override { return take(nullptr); }
  bool boolean(bool v) override { return take(v); }
  bool number_integer(number_integer_t v) override { return take(v); }
  bool number_unsigned(number_unsigned_t v) override { return take(v); }
  bool number_float(number_float_t v, const string_t&) override { return take(v); }
  bool string(string_t& v) override { return take(v); }
  bool binary(binary_t&) override { return take(nullptr); }
  bool start_object(std::size_t) override { return nest(); }
  bool start_array(std::size_t) override { return nest(); }
  bool end_object() override { return --depth_, true; }
  bool end_array() override { return --depth_, true; }
  bool key(string_t& k) override {
    want_ = depth_ == 1 && k == "id";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
    return false;
  }

 private:
  bool take(const nlohmann::json& v) {
    if (!want_) return true;
    if (!v.is_null()) id = v.dump();
    return false;  // found: stop reading
  }
  bool nest() {
    if (want_) return false;  // an object or array id is not usable
    ++depth_;
    return true;
  }
  int depth_ = 0;
  bool want_ = false;
};

// Walks JSON text without building anything; its steps return false on text
// they do not follow.
struct Cursor {
  const char* p;
  const char* end;
  void skipSpace() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  }
  bool skipString() {  // at '"'
    ++p;
    for (;;) {
      p = plainJsonRunEnd(p, end);
      if (p >= end) return false;
      if (*p == '"') {
        ++p;
        return true;
      }
      if (*p == '\\') {
        if (end - p < 2) return false;
        p += 2;
      } else {
        ++p;  // any other byte belongs to the string for this look
      }
    }
  }
  bool skipScalar() {
    const char* start = p;
    while (p < end && *p != ',' && *p != '}' && *p != ']' && *p != ' ' && *p != '\t' &&
           *p != '\n' && *p != '\r' && *p != '"' && *p != '{' && *p != '[')
      ++p;
    return p > start;
  }
  bool skipValue() {
    if (p >= end) return false;
    if (*p == '"') return skipString();
    if (*p != '{' && *p != '[') return skipScalar();
    std::size_t depth = 0;
    while (p < end) {
      const char c = *p;
      if (c == '"') {
        if (!skipString()) return false;
        continue;
      }
      ++p;
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return true;
    }
    return false;
  }
};

}  // namespace

bool quickTopLevelId(const char* text, std::size_t size, const char** id,
                     std::size_t* id_size) noexcept {
  Cursor c{text, text + size};
  c.skipSpace();
  if (c.p >= c.end || *c.p != '{') return false;
  ++c.p;
  for (;;) {
    c.skipSpace();
    if (c.p >= c.end || *c.p != '"') return false;
    const char* key = c.p;
    if (!c.skipString()) return false;
    const bool is_id = c.p - key == 4 && std::memcmp(key, "\"id\"", 4) == 0;
    c.skipSpace();
    if (c.p >= c.end || *c.p != ':') return false;
    ++c.p;
    c.skipSpace();
    const char* value = c.p;
    if (is_id) {
      if (c.p >= c.end || *c.p == '{' || *c.p == '[') return false;
      if (!c.skipValue()) return false;
      const std::size_t n = static_cast<std::size_t>(c.p - value);
      if (n == 4 && std::memcmp(value, "null", 4) == 0) return false;
      *id = value;
      *id_size = n;
      return true;
    }
    if (!c.skipValue()) return false;
    c.skipSpace();
    if (c.p >= c.end || *c.p != ',') return false;
    ++c.p;
  }
}

std::string topLevelIdJson(const char* text, std::size_t size) {
  IdScanner scanner;
  nlohmann::json::sax_parse(text, text + size, &scanner, nlohmann::json::input_format_t::json,
                            false);
  return scanner.id;
}

}  // namespace vorn_sdk
}  // namespace kesh
