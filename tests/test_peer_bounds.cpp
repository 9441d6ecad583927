#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/frame/peer_bounds.h"
#include "tests/support/heap_use.h"

namespace {

using kesh::vorn_sdk::decodePeerCbor;
using kesh::vorn_sdk::kMaxPeerDepth;
using kesh::vorn_sdk::parsePeerJson;
using kesh::vorn_sdk::PeerDepthError;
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
      std::string("\x9a\x04\x00\x00\x00", 5),          // an array of 2^26 elements, none sent
      std::string("\x9b\x00\x00\x00\x01\x00\x00\x00\x00", 9),  // 2^32
      std::string("\xba\x04\x00\x00\x00", 5),          // a map of 2^26 pairs
      std::string("\x7a\x40\x00\x00\x00", 5),          // a text of 1 GiB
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

}  // namespace
