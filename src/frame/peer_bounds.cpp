#include "src/frame/peer_bounds.h"

#include <array>
#include <string>
#include <utility>

namespace kesh {
namespace vorn_sdk {

using nlohmann::json;

PeerDepthError::PeerDepthError()
    : std::runtime_error("nesting deeper than " + std::to_string(kMaxPeerDepth) + " levels") {}

namespace {

// Builds a parsed value into an existing tree, reusing its nodes. The depth
// is checked as each level opens; a declared element count is ignored, so
// memory follows the bytes that actually arrive.
class BoundedBuilder {
 public:
  BoundedBuilder(json& root, bool raise) : root_(root), raise_(raise) {}

  bool null() { return set(nullptr); }
  bool boolean(bool v) { return set(v); }
  bool number_integer(json::number_integer_t v) { return set(v); }
  bool number_unsigned(json::number_unsigned_t v) { return set(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return set(v); }
  bool string(json::string_t& v) {
    saw_text_ = true;
    json* s = slot();
    if (s->is_string()) {
      s->get_ref<json::string_t&>().assign(v);
    } else {
      *s = std::move(v);
    }
    return true;
  }
  bool binary(json::binary_t& v) {
    json* s = slot();
    if (v.has_subtype()) {
      const auto subtype = v.subtype();
      *s = json::binary(std::move(v), subtype);
    } else {
      *s = json::binary(std::move(v));
    }
    return true;
  }
  bool start_object(std::size_t) {
    saw_text_ = true;  // keys are text
    json* s = slot();
    *s = json::object();
    return push(s);
  }
  bool key(json::string_t& k) {
    key_slot_ = &(*frames_[depth_ - 1].node)[k];
    return true;
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) {
    json* s = slot();
    if (!s->is_array()) *s = json::array();
    return push(s);
  }
  bool end_array() {
    Frame& f = frames_[--depth_];
    auto& a = f.node->get_ref<json::array_t&>();
    if (f.index < a.size()) a.resize(f.index);
    return true;
  }
  // A JSON text's error is raised as the library raises it (a parse_error,
  // or out_of_range for a number beyond double); a CBOR failure only ends
  // the parse.
  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    if (raise_) throw e;
    return false;
  }

  bool tooDeep() const { return too_deep_; }
  bool sawText() const { return saw_text_; }

 private:
  struct Frame {
    json* node;
    std::size_t index;
  };
  template <typename V>
  bool set(V&& v) {
    *slot() = std::forward<V>(v);
    return true;
  }
  bool push(json* node) {
    if (depth_ == kMaxPeerDepth) {
      too_deep_ = true;
      return false;  // stops the parser
    }
    frames_[depth_++] = {node, 0};
    return true;
  }
  json* slot() {
    if (depth_ == 0) return &root_;
    Frame& f = frames_[depth_ - 1];
    if (f.node->is_object()) return key_slot_;
    auto& a = f.node->get_ref<json::array_t&>();
    if (f.index < a.size()) return &a[f.index++];
    a.emplace_back();
    ++f.index;
    return &a.back();
  }

  json& root_;
  bool raise_;
  std::array<Frame, kMaxPeerDepth> frames_;
  std::size_t depth_ = 0;
  json* key_slot_ = nullptr;
  bool too_deep_ = false;
  bool saw_text_ = false;
};

}  // namespace

void parsePeerJson(const char* first, std::size_t size, json& out, bool* saw_text) {
  BoundedBuilder builder(out, true);
  bool ok;
  try {
    ok = json::sax_parse(first, first + size, &builder, json::input_format_t::json, true);
  } catch (...) {
    out = nullptr;  // a partial tree is not kept
    throw;
  }
  if (!ok) {
    out = nullptr;
    if (builder.tooDeep()) throw PeerDepthError();
    throw json::parse_error::create(101, 0, "syntax error", nullptr);
  }
  if (saw_text) *saw_text = builder.sawText();
}

bool decodePeerCbor(const char* first, std::size_t size, json& out, bool* saw_text) {
  BoundedBuilder builder(out, false);
  if (json::sax_parse(first, first + size, &builder, json::input_format_t::cbor, true)) {
    if (saw_text) *saw_text = builder.sawText();
    return true;
  }
  out = nullptr;
  if (builder.tooDeep()) throw PeerDepthError();
  return false;
}

}  // namespace vorn_sdk
}  // namespace kesh
