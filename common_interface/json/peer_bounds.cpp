#include "common_interface/json/peer_json.h"

#include "common_interface/json/json_scan.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace kesh {
namespace vorn_sdk {

using nlohmann::json;

PeerDepthError::PeerDepthError()
    : std::runtime_error("nesting deeper than " + std::to_string(kMaxPeerDepth) + " levels") {}

namespace {

// Builds a parsed value into an existing tree, reusing its nodes. The depth
// is checked as each level opens; a declared element count is ignored, so
// memory follows the bytes that actually arrive. With a selection, only the
// named members of a top-level object are built (into their own trees) and
// every other value is checked and dropped.
class BoundedBuilder {
 public:
  struct Selection {
    const std::string_view* names;
    json* const* outs;
    bool* found;
    std::size_t count;
  };

  enum class Format { JsonText, Cbor };

  BoundedBuilder(json& root, Format format, const Selection* selection = nullptr)
      : root_(root), format_(format), selection_(selection) {}

  bool null() { return set(nullptr); }
  bool boolean(bool v) { return set(v); }
  bool number_integer(json::number_integer_t v) {
    // The library reads a CBOR negative integer as -1 - n in 64 bits; below
    // -2^63 (n of 2^63 or more) that wraps to a number that is not negative.
    // No integer type holds the item, so it is refused, never delivered
    // wrapped. (Only such an item gives a signed integer that is not
    // negative: the library reads every other CBOR integer as unsigned.)
    if (format_ == Format::Cbor && v >= 0) return false;
    return set(v);
  }
  bool number_unsigned(json::number_unsigned_t v) { return set(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return set(v); }
  bool string(json::string_t& v) {
    saw_text_ = true;
    json* s = slot();
    if (s == nullptr) return true;
    if (s->is_string()) {
      s->get_ref<json::string_t&>().assign(v);
    } else {
      *s = std::move(v);
    }
    return true;
  }
  bool binary(json::binary_t& v) {
    json* s = slot();
    if (s == nullptr) return true;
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
    if (depth_ == 0 && selection_ != nullptr) {
      is_object_ = true;
      return push(nullptr, Frame::Selecting);
    }
    json* s = slot();
    if (s == nullptr) return push(nullptr, Frame::Dropped);
    *s = json::object();
    return push(s, Frame::Built);
  }
  bool key(json::string_t& k) {
    Frame& f = frames_[depth_ - 1];
    if (f.kind == Frame::Built) {
      key_slot_ = &(*f.node)[k];
    } else if (f.kind == Frame::Selecting) {
      key_slot_ = nullptr;
      for (std::size_t i = 0; i < selection_->count; ++i) {
        if (k == selection_->names[i]) {
          key_slot_ = selection_->outs[i];
          selection_->found[i] = true;
          break;
        }
      }
    }
    return true;
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) {
    json* s = slot();
    if (s == nullptr) return push(nullptr, Frame::Dropped);
    if (!s->is_array()) *s = json::array();
    return push(s, Frame::Built);
  }
  bool end_array() {
    Frame& f = frames_[--depth_];
    if (f.node == nullptr) return true;
    auto& a = f.node->get_ref<json::array_t&>();
    if (f.index < a.size()) a.resize(f.index);
    return true;
  }
  // A JSON text's error is raised as the library raises it (a parse_error,
  // or out_of_range for a number beyond double); a CBOR failure only ends
  // the parse.
  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    if (format_ == Format::JsonText) throw e;
    return false;
  }

  bool tooDeep() const { return too_deep_; }
  bool sawText() const { return saw_text_; }
  bool isObject() const { return is_object_; }

 private:
  struct Frame {
    enum Kind { Built, Selecting, Dropped };
    json* node;
    std::size_t index;
    Kind kind;
  };
  template <typename V>
  bool set(V&& v) {
    if (json* s = slot()) *s = std::forward<V>(v);
    return true;
  }
  bool push(json* node, Frame::Kind kind) {
    if (depth_ == kMaxPeerDepth) {
      too_deep_ = true;
      return false;  // stops the parser
    }
    frames_[depth_++] = {node, 0, kind};
    return true;
  }
  // Where the next value goes; null when it is dropped.
  json* slot() {
    if (depth_ == 0) return selection_ != nullptr ? nullptr : &root_;
    Frame& f = frames_[depth_ - 1];
    if (f.kind == Frame::Dropped) return nullptr;
    if (f.kind == Frame::Selecting || f.node->is_object()) return key_slot_;
    auto& a = f.node->get_ref<json::array_t&>();
    if (f.index < a.size()) return &a[f.index++];
    a.emplace_back();
    ++f.index;
    return &a.back();
  }

  json& root_;
  Format format_;
  const Selection* selection_;
  std::array<Frame, kMaxPeerDepth> frames_;
  std::size_t depth_ = 0;
  json* key_slot_ = nullptr;
  bool too_deep_ = false;
  bool saw_text_ = false;
  bool is_object_ = false;
};

// A quick reader for the usual JSON text: it builds what the bounded builder
// builds, reusing the nodes of the tree it writes into, but gives up (returns
// false) on anything it does not handle itself: a syntax error, nesting
// deeper than kQuickDepth, an escape it does not decode, a number it cannot
// convert exactly. The caller then parses the text again with the JSON
// library, which decides and words every failure.
class QuickReader {
 public:
  QuickReader(const char* first, std::size_t size) : p_(first), end_(first + size) {}

  // The whole text into `out`.
  bool whole(json& out) {
    skipSpace();
    if (!value(&out, 0)) return false;
    skipSpace();
    return p_ == end_;
  }
  // Whether a string or an object (whose keys are text) was read.
  bool sawText() const { return saw_text_; }

  // A top-level object's members named in `names` into `outs` (the last one
  // of a repeated name), the rest checked and dropped.
  bool members(const std::string_view* names, json* const* outs, bool* found, std::size_t count,
               bool& is_object) {
    skipSpace();
    if (p_ < end_ && *p_ == '{') {
      is_object = true;
      if (!object(nullptr, 0, names, outs, found, count)) return false;
    } else {
      is_object = false;
      if (!value(nullptr, 0)) return false;
    }
    skipSpace();
    return p_ == end_;
  }

 private:
  static constexpr int kQuickDepth = 64;

  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // A value into `slot`, or checked and dropped when `slot` is null.
  bool value(json* slot, int depth) {
    if (p_ >= end_) return false;
    switch (*p_) {
      case '{':
        return object(slot, depth + 1, nullptr, nullptr, nullptr, 0);
      case '[':
        return array(slot, depth + 1);
      case '"': {
        if (slot == nullptr) return string(nullptr);
        if (!slot->is_string()) *slot = json::string_t();
        return string(&slot->get_ref<json::string_t&>());
      }
      case 't':
        return literal("true", 4) && set(slot, true);
      case 'f':
        return literal("false", 5) && set(slot, false);
      case 'n':
        return literal("null", 4) && set(slot, nullptr);
      default:
        return number(slot);
    }
  }

  template <typename V>
  static bool set(json* slot, V&& v) {
    if (slot != nullptr) *slot = std::forward<V>(v);
    return true;
  }

  bool literal(const char* text, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, text, n) != 0) return false;
    p_ += n;
    return true;
  }

  // At '{'. With `names`, the object is the top level and only the named
  // members are kept (into `outs`); without, it goes into `slot` (or is
  // dropped when `slot` is null).
  bool object(json* slot, int depth, const std::string_view* names, json* const* outs, bool* found,
              std::size_t count) {
    if (depth > kQuickDepth) return false;
    saw_text_ = true;
    ++p_;
    json* node = nullptr;
    if (slot != nullptr) {
      *slot = json::object();
      node = slot;
    }
    skipSpace();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      skipSpace();
      if (p_ >= end_ || *p_ != '"') return false;
      const char* key = ++p_;
      // Keys are taken as they stand: one with an escape or a byte outside
      // printable ASCII goes to the library.
      p_ = plainJsonRunEnd(p_, end_);
      if (p_ >= end_ || *p_ != '"') return false;
      const std::size_t key_size = static_cast<std::size_t>(p_ - key);
      ++p_;
      skipSpace();
      if (p_ >= end_ || *p_ != ':') return false;
      ++p_;
      skipSpace();
      json* member = nullptr;
      if (node != nullptr) {
        member = &(*node)[json::object_t::key_type(key, key_size)];
      } else if (names != nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
          if (names[i].size() == key_size && std::memcmp(names[i].data(), key, key_size) == 0) {
            member = outs[i];
            found[i] = true;
            break;
          }
        }
      }
      if (!value(member, depth)) return false;
      skipSpace();
      if (p_ >= end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
    }
  }

  // At '['. Elements reuse the nodes of an array already in `slot`.
  bool array(json* slot, int depth) {
    if (depth > kQuickDepth) return false;
    ++p_;
    json::array_t* a = nullptr;
    if (slot != nullptr) {
      if (!slot->is_array()) *slot = json::array();
      a = &slot->get_ref<json::array_t&>();
    }
    std::size_t n = 0;
    skipSpace();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
    } else {
      for (;;) {
        skipSpace();
        json* element = nullptr;
        if (a != nullptr) {
          if (n == a->size()) a->emplace_back();
          element = &(*a)[n];
        }
        ++n;
        if (!value(element, depth)) return false;
        skipSpace();
        if (p_ >= end_) return false;
        if (*p_ == ']') {
          ++p_;
          break;
        }
        if (*p_ != ',') return false;
        ++p_;
      }
    }
    if (a != nullptr && a->size() > n) a->resize(n);
    return true;
  }

  // At '"': the text up to the closing quote, into `out` unless null.
  // Escapes other than the two-character ones and invalid UTF-8 go to the
  // library.
  bool string(json::string_t* out) {
    saw_text_ = true;
    ++p_;
    if (out != nullptr) out->clear();
    for (;;) {
      const char* run = p_;
      p_ = plainJsonRunEnd(p_, end_);
      if (out != nullptr) out->append(run, static_cast<std::size_t>(p_ - run));
      if (p_ >= end_) return false;
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (end_ - p_ < 2) return false;
        char decoded;
        switch (p_[1]) {
          case '"':
            decoded = '"';
            break;
          case '\\':
            decoded = '\\';
            break;
          case '/':
            decoded = '/';
            break;
          case 'b':
            decoded = '\b';
            break;
          case 'f':
            decoded = '\f';
            break;
          case 'n':
            decoded = '\n';
            break;
          case 'r':
            decoded = '\r';
            break;
          case 't':
            decoded = '\t';
            break;
          default:
            return false;  // \u and anything else
        }
        if (out != nullptr) out->push_back(decoded);
        p_ += 2;
        continue;
      }
      const std::size_t n = utf8Length(p_, end_);
      if (n == 0) return false;
      if (out != nullptr) out->append(p_, n);
      p_ += n;
    }
  }

  // The length of the well-formed UTF-8 sequence at p (2 to 4 bytes: no
  // overlong form, no surrogate, nothing above U+10FFFF), or 0.
  static std::size_t utf8Length(const char* p, const char* end) {
    const auto b = [p](int i) { return static_cast<unsigned char>(p[i]); };
    const auto tail = [&](int i) { return (b(i) & 0xC0) == 0x80; };
    const std::ptrdiff_t left = end - p;
    const unsigned char c = b(0);
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && tail(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (left < 3 || !tail(1) || !tail(2)) return 0;
      if (c == 0xE0 && b(1) < 0xA0) return 0;
      if (c == 0xED && b(1) > 0x9F) return 0;
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (left < 4 || !tail(1) || !tail(2) || !tail(3)) return 0;
      if (c == 0xF0 && b(1) < 0x90) return 0;
      if (c == 0xF4 && b(1) > 0x8F) return 0;
      return 4;
    }
    return 0;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? as the library reads it:
  // an integer without sign that fits 64 bits unsigned, an integer with sign
  // that fits 64 bits signed, else a double. A double that is out of range
  // (or an integer that does not fit) goes to the library.
  bool number(json* slot) {
    const char* start = p_;
    const bool negative = p_ < end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool integer = true;
    if (p_ < end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (integer && negative) {
      std::int64_t v;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      return set(slot, static_cast<json::number_integer_t>(v));
    }
    if (integer) {
      std::uint64_t v;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      return set(slot, static_cast<json::number_unsigned_t>(v));
    }
    double v;
    const auto r = std::from_chars(start, p_, v);
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
    return set(slot, static_cast<json::number_float_t>(v));
  }

  const char* p_;
  const char* end_;
  bool saw_text_ = false;
};

}  // namespace

void parsePeerJson(const char* first, std::size_t size, json& out, bool* saw_text) {
  {
    // The usual text without the library's lexer, whose token buffers hold
    // two more copies of a large string while it is read.
    QuickReader quick(first, size);
    if (quick.whole(out)) {
      if (saw_text) *saw_text = quick.sawText();
      return;
    }
  }
  // Whatever the quick reader built is overwritten or dropped below.
  BoundedBuilder builder(out, BoundedBuilder::Format::JsonText);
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

bool parsePeerJsonMembers(const char* first, std::size_t size, const std::string_view* names,
                          json* const* outs, bool* found, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) found[i] = false;
  bool is_object = false;
  try {
    if (QuickReader(first, size).members(names, outs, found, count, is_object)) return is_object;
  } catch (...) {
    for (std::size_t i = 0; i < count; ++i) *outs[i] = nullptr;  // memory only
    throw;
  }

  for (std::size_t i = 0; i < count; ++i) found[i] = false;
  const BoundedBuilder::Selection selection{names, outs, found, count};
  json unused;
  BoundedBuilder builder(unused, BoundedBuilder::Format::JsonText, &selection);
  bool ok;
  try {
    ok = json::sax_parse(first, first + size, &builder, json::input_format_t::json, true);
  } catch (...) {
    for (std::size_t i = 0; i < count; ++i) *outs[i] = nullptr;  // no partial tree is kept
    throw;
  }
  if (!ok) {
    for (std::size_t i = 0; i < count; ++i) *outs[i] = nullptr;
    if (builder.tooDeep()) throw PeerDepthError();
    throw json::parse_error::create(101, 0, "syntax error", nullptr);
  }
  return builder.isObject();
}

namespace {

// A quick reader for the usual real-time packet: definite arrays, maps with
// text keys, integers, text, floats of 32 and 64 bits, false, true and null,
// built into the tree as the bounded builder builds them (reusing its nodes).
// It gives up (returns false) on anything else (tags, byte strings,
// indefinite lengths, half floats, other simple values, a negative integer
// below -2^63, nesting beyond the shared bound, bytes that end early or are
// left over); the caller then decodes the bytes again with the JSON
// library, which decides every failure (the bounded builder refusing the
// library's wrapped reading of a negative integer below -2^63). A declared
// count is only a promise: the tree grows by the elements that actually
// arrive, and a count beyond the bytes left (each element takes at least
// one) gives up at once.
class QuickCbor {
 public:
  QuickCbor(const char* first, std::size_t size)
      : p_(reinterpret_cast<const unsigned char*>(first)), end_(p_ + size) {}

  bool read(json& into) { return value(into, 0) && p_ == end_; }
  bool sawText() const { return saw_text_; }

 private:
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  // A number into a node that held one of the same kind (the usual packet
  // after the one before) is written in place.
  // (The node's exact kind is checked: the library's pointer to a signed
  // integer also points into an unsigned one.)
  template <json::value_t Kind, typename Number, typename Value>
  static void put(json& into, Value v) {
    if (into.type() == Kind) {
      *into.get_ptr<Number*>() = static_cast<Number>(v);
    } else {
      into = static_cast<Number>(v);
    }
  }

  // The argument of an item whose initial byte `b` was consumed.
  bool argument(unsigned b, std::uint64_t& arg) {
    const unsigned info = b & 31u;
    if (info < 24) {
      arg = info;
      return true;
    }
    if (info > 27) return false;  // indefinite or reserved
    const std::size_t bytes = std::size_t(1) << (info - 24);
    if (left() < bytes) return false;
    arg = 0;
    for (std::size_t i = 0; i < bytes; ++i) arg = arg << 8 | *p_++;
    return true;
  }

  bool text(std::string& out, bool reuse) {
    if (p_ == end_ || (*p_ >> 5) != 3) return false;
    std::uint64_t n;
    if (!argument(*p_++, n) || n > left()) return false;
    const char* at = reinterpret_cast<const char*>(p_);
    if (reuse) {
      out.assign(at, static_cast<std::size_t>(n));
    } else {
      out = std::string(at, static_cast<std::size_t>(n));
    }
    p_ += n;
    saw_text_ = true;
    return true;
  }

  bool value(json& into, std::size_t depth) {
    if (p_ == end_) return false;
    const unsigned b = *p_;
    std::uint64_t arg;
    switch (b >> 5) {
      case 0:
        ++p_;
        if (!argument(b, arg)) return false;
        put<json::value_t::number_unsigned, json::number_unsigned_t>(into, arg);
        return true;
      case 1:
        ++p_;
        if (!argument(b, arg) || arg > static_cast<std::uint64_t>(INT64_MAX)) return false;
        put<json::value_t::number_integer, json::number_integer_t>(
            into, -1 - static_cast<json::number_integer_t>(arg));
        return true;
      case 3:
        if (into.is_string()) return text(into.get_ref<json::string_t&>(), true);
        into = json::string_t();
        return text(into.get_ref<json::string_t&>(), false);
      case 4: {
        ++p_;
        if (!argument(b, arg) || arg > left() || depth == kMaxPeerDepth) return false;
        if (!into.is_array()) into = json::array();
        auto& a = into.get_ref<json::array_t&>();
        const std::size_t n = static_cast<std::size_t>(arg);
        if (a.size() > n) a.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
          if (i == a.size()) a.emplace_back();
          if (!value(a[i], depth + 1)) return false;
        }
        return true;
      }
      case 5: {
        ++p_;
        if (!argument(b, arg) || arg > left() / 2 || depth == kMaxPeerDepth) return false;
        saw_text_ = true;
        into = json::object();
        std::string key;
        for (std::uint64_t i = 0; i < arg; ++i) {
          if (!text(key, true) || !value(into[key], depth + 1)) return false;
        }
        return true;
      }
      case 7:
        return simple(into);
      default:
        return false;
    }
  }

  bool simple(json& into) {
    const unsigned b = *p_++;
    switch (b) {
      case 0xF4:
        into = false;
        return true;
      case 0xF5:
        into = true;
        return true;
      case 0xF6:
        into = nullptr;
        return true;
      case 0xFA: {  // the argument's bytes are the float's
        std::uint64_t arg;
        if (!argument(b, arg)) return false;
        const std::uint32_t bits = static_cast<std::uint32_t>(arg);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        put<json::value_t::number_float, json::number_float_t>(into, f);
        return true;
      }
      case 0xFB: {
        std::uint64_t bits;
        if (!argument(b, bits)) return false;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        put<json::value_t::number_float, json::number_float_t>(into, d);
        return true;
      }
      default:
        return false;
    }
  }

  const unsigned char* p_;
  const unsigned char* end_;
  bool saw_text_ = false;
};

}  // namespace

bool decodePeerCbor(const char* first, std::size_t size, json& out, bool* saw_text) {
  {
    QuickCbor quick(first, size);
    if (quick.read(out)) {
      if (saw_text) *saw_text = quick.sawText();
      return true;
    }
  }
  // Whatever the quick reader built is overwritten or dropped below.
  BoundedBuilder builder(out, BoundedBuilder::Format::Cbor);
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
