#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "common_interface/json/json_scan.h"
#include "common_interface/json/peer_json.h"
#include "tests/support/heap_use.h"
#include "tests/support/sim_process.h"

namespace test_peer_bounds {

namespace {

using kesh::vorn_sdk::decodePeerCbor;
using kesh::vorn_sdk::kMaxPeerDepth;
using kesh::vorn_sdk::parsePeerJson;
using kesh::vorn_sdk::parsePeerJsonMembers;
using kesh::vorn_sdk::PeerDepthError;
using kesh::vorn_sdk::plainJsonRunEnd;
using nlohmann::json;
using zudiro_test::heapInUse;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string cborNested(std::size_t depth) {
  // 0x81: an array of one element; the innermost is an empty array (0x80).
  return std::string(depth - 1, '\x81') + '\x80';
}

TEST(PeerBounds, DepthIsBoundedInBothFormats) {
  struct Case {
    std::size_t depth;
    bool accepted;
  } cases[] = {{1, true}, {kMaxPeerDepth, true}, {kMaxPeerDepth + 1, false}, {100000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    json out = 7;
    const std::string text = nested(c.depth);
    if (c.accepted) {
      parsePeerJson(text.data(), text.size(), out);
      EXPECT_EQ(out.dump(), text);
    } else {
      try {
        parsePeerJson(text.data(), text.size(), out);
        ADD_FAILURE() << "accepted";
      } catch (const PeerDepthError& e) {
        EXPECT_STREQ(e.what(), "nesting deeper than 512 levels");
      }
      EXPECT_TRUE(out.is_null()) << "a refused value leaves no partial tree";
    }
    const std::string cbor = cborNested(c.depth);
    out = 7;
    if (c.accepted) {
      EXPECT_TRUE(decodePeerCbor(cbor.data(), cbor.size(), out));
      EXPECT_EQ(out.dump(), text);
    } else {
      EXPECT_THROW(decodePeerCbor(cbor.data(), cbor.size(), out), PeerDepthError);
      EXPECT_TRUE(out.is_null());
    }
  }
  // Objects count like arrays.
  std::string objects;
  for (std::size_t i = 0; i <= kMaxPeerDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(kMaxPeerDepth + 1, '}');
  json out;
  EXPECT_THROW(parsePeerJson(objects.data(), objects.size(), out), PeerDepthError);
}

TEST(PeerBounds, DeclaredCountsAreNotTrusted) {
  const std::vector<std::string> payloads = {
      std::string("\x9a\x04\x00\x00\x00", 5),  // an array of 2^26 elements, none sent
      std::string("\x9b\x00\x00\x00\x01\x00\x00\x00\x00", 9),  // 2^32
      std::string("\xba\x04\x00\x00\x00", 5),                  // a map of 2^26 pairs
      std::string("\x7a\x40\x00\x00\x00", 5),                  // a text of 1 GiB
      [] {  // a hundred nested declarations of 2^26
        std::string s;
        for (int i = 0; i < 20; ++i) s += std::string("\x9a\x04\x00\x00\x00", 5);
        return s;
      }(),
  };
  for (const std::string& p : payloads) {
    const std::size_t before = heapInUse();
    json out = json::array({1, 2, 3});
    EXPECT_FALSE(decodePeerCbor(p.data(), p.size(), out));
    EXPECT_TRUE(out.is_null());
    EXPECT_LT(heapInUse(), before + (1u << 20));
  }
}

TEST(PeerBounds, ValuesAndErrors) {
  json out;
  bool text = true;
  const std::string numbers = " [3, 1.5, -2, true, null] ";
  parsePeerJson(numbers.data(), numbers.size(), out, &text);
  EXPECT_EQ(out, json::parse(numbers));
  EXPECT_FALSE(text);
  const std::string keyed = R"({"k":1})";
  parsePeerJson(keyed.data(), keyed.size(), out, &text);
  EXPECT_TRUE(text) << "a key is text";
  // The shape changes from one value to the next: nothing of the old stays.
  const std::string shorter = "[1]";
  parsePeerJson(shorter.data(), shorter.size(), out);
  EXPECT_EQ(out, json::array({1}));

  const std::vector<std::uint8_t> cbor = json::to_cbor(json::array({7, 1.5, "x"}));
  EXPECT_TRUE(decodePeerCbor(reinterpret_cast<const char*>(cbor.data()), cbor.size(), out, &text));
  EXPECT_EQ(out, json::array({7, 1.5, "x"}));
  EXPECT_TRUE(text);
  // Trailing bytes: not exactly one item.
  std::string two(cbor.begin(), cbor.end());
  two += '\x01';
  EXPECT_FALSE(decodePeerCbor(two.data(), two.size(), out));

  for (const std::string bad : {"[1,", "", "[1] x", "{\"a\"}"}) {
    EXPECT_THROW(parsePeerJson(bad.data(), bad.size(), out), json::parse_error) << bad;
    EXPECT_TRUE(out.is_null());
  }
  const std::string huge = "[1e400]";
  EXPECT_THROW(parsePeerJson(huge.data(), huge.size(), out), json::out_of_range);
}

// Same type and value all the way down (json's == takes 1 and 1.0 as equal,
// and -0.0 as 0.0).
bool same(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
      return true;
    case json::value_t::object:
      if (a.size() != b.size()) return false;
      for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt)
        if (it.key() != jt.key() || !same(*it, *jt)) return false;
      return true;
    case json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
      return a == b;
  }
}

// What parsePeerJsonMembers must give for a text: what the whole text
// parsed by parsePeerJson gives, or the very same failure.
struct Members {
  bool object = false;
  bool found[3] = {false, false, false};
  json values[3];
  std::string failure;  // the exception's type and text
};

constexpr std::string_view kNames[] = {"error", "result", "id"};

Members expectedMembers(const std::string& text) {
  Members m;
  json whole;
  try {
    parsePeerJson(text.data(), text.size(), whole);
  } catch (const std::exception& e) {
    m.failure = std::string(typeid(e).name()) + ": " + e.what();
    return m;
  }
  m.object = whole.is_object();
  for (int i = 0; i < 3 && m.object; ++i) {
    const auto it = whole.find(std::string(kNames[i]));
    m.found[i] = it != whole.end();
    if (m.found[i]) m.values[i] = *it;
  }
  return m;
}

// The outs are kept from one text to the next, as the JSON-RPC client keeps
// them, so stale nodes must never show.
void expectMembers(const std::string& text, json (&outs)[3]) {
  SCOPED_TRACE(text.size() > 200 ? text.substr(0, 200) + "..." : text);
  const Members want = expectedMembers(text);
  json* const slots[] = {&outs[0], &outs[1], &outs[2]};
  bool found[3];
  bool object = false;
  std::string failure;
  try {
    object = parsePeerJsonMembers(text.data(), text.size(), kNames, slots, found, 3);
  } catch (const std::exception& e) {
    failure = std::string(typeid(e).name()) + ": " + e.what();
  }
  ASSERT_EQ(failure, want.failure);
  if (!failure.empty()) {
    for (const json& o : outs) EXPECT_TRUE(o.is_null()) << "no partial tree is kept";
    return;
  }
  ASSERT_EQ(object, want.object);
  for (int i = 0; i < 3 && object; ++i) {
    ASSERT_EQ(found[i], want.found[i]) << kNames[i];
    if (found[i]) {
      EXPECT_TRUE(same(outs[i], want.values[i])) << outs[i] << " vs " << want.values[i];
    }
  }
}

// The whole text read into `out` (the tree of the text before, reused) as
// the library reads it: the same value, or the same failure and no tree.
void expectWhole(const std::string& text, json& out) {
  SCOPED_TRACE(text.size() > 200 ? text.substr(0, 200) + "..." : text);
  std::string want_failure;
  json want;
  try {
    want = json::parse(text);
  } catch (const std::exception& e) {
    want_failure = std::string(typeid(e).name()) + ": " + e.what();
  }
  std::string failure;
  try {
    parsePeerJson(text.data(), text.size(), out);
  } catch (const std::exception& e) {
    failure = std::string(typeid(e).name()) + ": " + e.what();
  }
  ASSERT_EQ(failure, want_failure);
  if (failure.empty()) {
    EXPECT_TRUE(same(out, want)) << out << " vs " << want;
  } else {
    EXPECT_TRUE(out.is_null()) << "no partial tree is kept";
  }
}

TEST(PeerBounds, MembersAreReadAsTheWholeTextWouldBe) {
  const std::vector<std::string> texts = {
      R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":6})",
      R"({"jsonrpc":"2.0","result":[0.1,-0.2,3e5,1E-3,-0.0,0,-0,12],"id":7})",
      " \t\r\n{ \"id\" : 1 , \"result\" : { \"a\" : [ ] , \"b\" : { } } } \n",
      R"({"id":1,"result":1,"result":[1,2],"result":[3]})",  // the last one counts
      R"({"id":1,"result":{"k":1,"k":[2]},"error":null})",   // repeats inside, too
      R"({"id":"1","error":{"code":-5,"message":"m","data":{"x":[true,false,null]}}})",
      R"({"result":"esc \" \\ \/ \b \f \n \r \t end","id":"x"})",
      R"({"result":"\u00e9\u4e2d\ud83d\ude00 and \u0000","id":1})",  // \u goes to the library
      "{\"result\":\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \x7f\",\"id\":1}",
      "{\"result\":\"\xc0\x80\",\"id\":1}",          // overlong
      "{\"result\":\"\xe0\x80\x80\",\"id\":1}",      // overlong
      "{\"result\":\"\xed\xa0\x80\",\"id\":1}",      // a surrogate
      "{\"result\":\"\xf4\x90\x80\x80\",\"id\":1}",  // above U+10FFFF
      "{\"result\":\"\xe4\xb8\",\"id\":1}",          // cut short
      "{\"result\":\"\xff\",\"id\":1}",
      "{\"result\":\"tab\there\",\"id\":1}",  // a raw control byte
      R"({"result":"\ud800","id":1})",        // a lone surrogate escape
      R"({"result":"\x","id":1})",
      R"({"result":18446744073709551615,"id":-9223372036854775808})",
      R"({"result":18446744073709551616,"id":-9223372036854775809})",
      R"({"result":[1e400],"id":1})",
      R"({"result":[-1e400],"id":1})",
      R"({"result":[4.9e-324,1e-400,2.2250738585072014e-308],"id":1})",
      R"({"result":0.1000000000000000055511151231257827,"id":1})",
      R"({"result":01,"id":1})",
      R"({"result":1.,"id":1})",
      R"({"result":.5,"id":1})",
      R"({"result":-,"id":1})",
      R"({"result":+1,"id":1})",
      R"({"result":1e,"id":1})",
      R"({"result":1x,"id":1})",
      R"({"result":tru,"id":1})",
      R"({"result":nul})",
      R"({"result":1,"id":1} x)",
      R"({"result":1,"id":1}})",
      R"({"result":1,"id":1,})",
      R"({"result":[1,],"id":1})",
      R"({"result":1 "id":1})",
      R"({result:1})",
      R"({"result":1,"id":1/* c */})",
      "\xef\xbb\xbf{\"result\":1,\"id\":1}",  // a byte-order mark
      R"({"\u0069d":1,"result":2})",          // an escaped key
      "{\"r\xc3\xa9sult\":1,\"id\":2}",
      R"({"":1,"id":"","result":""})",
      R"([{"result":1,"id":1}])",
      R"("result")",
      "3",
      "null",
      "",
      "   ",
      "{",
      R"({"id")",
      R"({"id":"1","result":"unterminated)",
      R"({"id":"1","result":[1,2)",
      std::string("{\"result\":\"a\0b\",\"id\":1}", 22),
      std::string("{\"result\":1,\"id\":1}\0", 20),
  };
  json outs[3];
  json whole;
  for (const std::string& text : texts) {
    expectMembers(text, outs);
    expectWhole(text, whole);
  }

  // Nesting: the quick reader stops at 64 levels, the bound stays 512.
  for (std::size_t depth : {63, 64, 65, 511, 512, 513}) {
    expectMembers(R"({"id":1,"result":)" + nested(depth) + "}", outs);
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += R"({"a":)";
    expectMembers(R"({"id":1,"result":)" + objects + "1" + std::string(depth, '}') + "}", outs);
  }
}

// A random value of every JSON kind, nested a few levels.
class RandomValues {
 public:
  explicit RandomValues(unsigned seed) : rng_(seed) {}
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  json value(int depth) {
    switch (depth > 4 ? pick(6) : pick(8)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 0;
      case 2:
        return static_cast<std::int64_t>(rng_()) - (1ll << 31);
      case 3:
        return static_cast<std::uint64_t>(rng_()) << 32 | rng_();
      case 4: {
        std::uint64_t bits = static_cast<std::uint64_t>(rng_()) << 32 | rng_();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return std::isfinite(d) ? json(d) : json(pick(1000) / 7.0);
      }
      case 5: {
        static const char* const kPieces[] = {
            "a", "\"", "\\", "\n", "\x01", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80",
            "/", " "};
        std::string s;
        for (int i = pick(6); i > 0; --i) s += kPieces[pick(10)];
        return s;
      }
      case 6: {
        json a = json::array();
        for (int i = pick(4); i > 0; --i) a.push_back(value(depth + 1));
        return a;
      }
      default: {
        json o = json::object();
        static const char* const kKeys[] = {"id", "result", "error", "jsonrpc", "k", "\xc3\xa9"};
        for (int i = pick(5); i > 0; --i) o[kKeys[pick(6)]] = value(depth + 1);
        return o;
      }
    }
  }

 private:
  std::mt19937 rng_;
};

// Random values, written out and then spoiled here and there: the quick
// reader and the library agree on every one.
TEST(PeerBounds, MembersAgreeWithTheLibraryOnRandomTexts) {
  RandomValues random(57);
  const auto pick = [&](int n) { return random.pick(n); };
  const auto value = [&](int depth) { return random.value(depth); };
  json outs[3];
  json whole;
  for (int round = 0; round < 3000; ++round) {
    json reply = value(1);
    if (pick(4) != 0) reply = json{{"id", value(3)}, {"result", value(1)}, {"jsonrpc", "2.0"}};
    std::string text = reply.dump(pick(3) == 0 ? 1 : -1, ' ', pick(2) == 0);
    for (int k = pick(3); k > 0 && !text.empty(); --k) {
      static const char kBytes[] = "{}[],:\"\\ 0-.eE+ax\x80";
      const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
      switch (pick(3)) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(at, 1, kBytes[pick(sizeof kBytes - 1)]);
          break;
        default:
          text[at] = kBytes[pick(sizeof kBytes - 1)];
          break;
      }
    }
    expectMembers(text, outs);
    expectWhole(text, whole);
    if (HasFatalFailure()) return;
  }
}

// A CBOR negative integer is -1 - n for an unsigned 64-bit n: below -2^63
// no 64-bit integer holds it, and the JSON library's reader wraps it to a
// non-negative number. Such an item is refused wherever it stands; -2^63
// itself still decodes, as the smallest signed integer.
TEST(PeerBounds, CborNegativeIntegersBelowTheSigned64BitRangeAreRefused) {
  const json refused(json::value_t::discarded);
  struct Row {
    const char* name;
    std::string hex;
    json value;  // refused: not decoded
  } rows[] = {
      {"-2^63 - 1", "3b8000000000000000", refused},
      {"-2^64", "3bffffffffffffffff", refused},
      {"-2^63 - 2^62", "3bbfffffffffffffff", refused},
      {"in a packet", "82003b8000000000000000", refused},
      {"nested in an array", "8200813b8000000000000000", refused},
      {"a map's value", "8200a1616b3bffffffffffffffff", refused},
      {"in an indefinite array", "9f003b8000000000000000ff", refused},
      {"deep inside", "8200818181a1616b823bc000000000000000f6", refused},
      {"-2^63", "3b7fffffffffffffff", json(INT64_MIN)},
      {"-2^63 in a packet", "82003b7fffffffffffffff", json::array({0u, INT64_MIN})},
      {"-2^63 + 1, indefinite", "9f3b7ffffffffffffffeff", json::array({INT64_MIN + 1})},
      {"-2^32 - 1", "3b0000000100000000", json(-4294967297LL)},
      {"-2^32", "3affffffff", json(-4294967296LL)},
      {"-1", "20", json(-1)},
  };
  json out = json::array({1, 2, 3});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes = zudiro_test::fromHex(row.hex);
    const bool decoded = decodePeerCbor(bytes.data(), bytes.size(), out);
    if (row.value.is_discarded()) {
      EXPECT_FALSE(decoded) << out.dump();
      EXPECT_TRUE(out.is_null()) << "a refused item leaves no partial tree";
    } else {
      ASSERT_TRUE(decoded);
      EXPECT_TRUE(same(out, row.value)) << out.dump();
    }
  }
}

// A NUL byte ends a JSON text, as it does for the JSON library (a controller
// may end its texts with one): what follows it is not read. A text that is
// nothing but a NUL, or whose value is cut by one, is still a syntax error.
TEST(PeerBounds, ANulByteEndsAJsonText) {
  const std::string members = std::string(R"({"id":1,"result":[1]})") + '\0' + "xyz";
  json outs[3];
  json* const slots[] = {&outs[0], &outs[1], &outs[2]};
  bool found[3];
  EXPECT_TRUE(parsePeerJsonMembers(members.data(), members.size(), kNames, slots, found, 3));
  EXPECT_EQ(outs[1], json::array({1}));
  EXPECT_EQ(outs[2], 1);
  json out;
  for (const std::string& text :
       {std::string("[1]") + '\0' + "xyz", std::string("[1]\0", 4), std::string(" [1] \0\0", 7)}) {
    SCOPED_TRACE(zudiro_test::toHex(text));
    parsePeerJson(text.data(), text.size(), out);
    EXPECT_EQ(out, json::array({1}));
  }
  for (const std::string& text : {std::string("\0", 1), std::string("[1\0]", 4)}) {
    SCOPED_TRACE(zudiro_test::toHex(text));
    EXPECT_THROW(parsePeerJson(text.data(), text.size(), out), json::parse_error);
    EXPECT_TRUE(out.is_null());
  }
}

// The library's CBOR reader gives every negative item as a signed integer;
// a signed one that is not negative is an item below -2^63 that it wrapped.
bool holdsWrappedInteger(const json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>() >= 0;
  if (v.is_structured())
    for (const auto& e : v)
      if (holdsWrappedInteger(e)) return true;
  return false;
}

// Random packets, encoded and then spoiled here and there, each decoded
// into the tree of the one before (whose nodes are reused): the decoder and
// the library agree on every one, on the value and on the refusal, except
// that the decoder refuses what the library wraps.
TEST(PeerBounds, CborAgreesWithTheLibraryOnRandomPackets) {
  RandomValues random(53);
  json out;
  int refused = 0;
  int wrapped = 0;
  for (int round = 0; round < 5000; ++round) {
    json packet = json::array({random.pick(100)});
    for (int i = random.pick(10); i > 0; --i) packet.push_back(random.value(1));
    std::vector<std::uint8_t> bytes =
        random.pick(8) == 0 ? json::to_cbor(random.value(0)) : json::to_cbor(packet);
    // Half and single floats, byte strings and tags, beside what to_cbor
    // writes: the decoder hands those to the library. And a negative integer
    // below -2^63, which the decoder refuses.
    static const std::vector<std::uint8_t> kExtra[] = {
        {0xF9, 0x3C, 0x00},
        {0x42, 'a', 'b'},
        {0xC1, 0x01, 0x00},
        {0xFA, 0x3F, 0x80},
        {0x3B, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
    if (random.pick(6) == 0) {
      const auto& extra = kExtra[random.pick(5)];
      bytes.insert(bytes.begin() + 1, extra.begin(), extra.end());  // after the array head
    }
    for (int k = random.pick(3); k > 0 && !bytes.empty(); --k) {
      const std::size_t at = static_cast<std::size_t>(random.pick(static_cast<int>(bytes.size())));
      switch (random.pick(3)) {
        case 0:
          bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 1:
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       static_cast<std::uint8_t>(random.pick(256)));
          break;
        default:
          bytes[at] = static_cast<std::uint8_t>(random.pick(256));
          break;
      }
    }
    json expected;
    try {
      expected = json::from_cbor(bytes, true, false);
    } catch (const json::out_of_range&) {
      // The library refuses a count beyond its largest array this way.
      expected = json(json::value_t::discarded);
    }
    if (holdsWrappedInteger(expected)) {
      ++wrapped;
      expected = json(json::value_t::discarded);
    }
    bool saw_text = false;
    const bool decoded =
        decodePeerCbor(reinterpret_cast<const char*>(bytes.data()), bytes.size(), out, &saw_text);
    ASSERT_EQ(decoded, !expected.is_discarded()) << json(bytes).dump();
    if (!decoded) {
      ++refused;
      EXPECT_TRUE(out.is_null());
      continue;
    }
    // Compared as encoded, so a NaN the spoiling made equals itself.
    ASSERT_EQ(json::to_cbor(out), json::to_cbor(expected)) << json(bytes).dump();
    bool text = false;
    std::function<void(const json&)> find = [&](const json& v) {
      if (v.is_string() || v.is_object()) text = true;
      if (v.is_structured())
        for (const auto& e : v) find(e);
    };
    find(expected);
    EXPECT_EQ(saw_text, text) << json(bytes).dump();
  }
  EXPECT_GT(refused, 500);  // the spoiling reached the refusals too
  EXPECT_GT(wrapped, 0);    // and the wrapped integers
}

// The scan stops at exactly the first byte that a JSON string cannot hold as
// it is, wherever it stands, and reads nothing beyond the end.
TEST(JsonScan, PlainRunEndsAtTheFirstSpecialByte) {
  for (std::size_t size = 0; size <= 35; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::vector<char> text(size, 'a');  // exactly size bytes, for the address checker
        text[at] = static_cast<char>(b);
        const bool special = b < 0x20 || b >= 0x80 || b == '"' || b == '\\';
        const char* end = plainJsonRunEnd(text.data(), text.data() + size);
        ASSERT_EQ(end - text.data(), static_cast<std::ptrdiff_t>(special ? at : size))
            << "size " << size << " at " << at << " byte " << b;
        // A second special byte further on does not hide the first.
        if (at + 1 < size) {
          text[size - 1] = '\x01';
          end = plainJsonRunEnd(text.data(), text.data() + size);
          ASSERT_EQ(end - text.data(), static_cast<std::ptrdiff_t>(special ? at : size - 1))
              << "size " << size << " at " << at << " byte " << b << " and a later one";
        }
      }
    }
    std::vector<char> plain(size, '~');
    EXPECT_EQ(plainJsonRunEnd(plain.data(), plain.data() + size), plain.data() + size);
  }
}

}  // namespace

}  // namespace test_peer_bounds
