// The adapter over the JSON library's internal writer: what it writes is
// what dump() writes. A library update that changes the internals fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common_interface/json/library_writer.h"

namespace test_json_library_writer {

namespace {

using kesh::vorn_sdk::appendLibraryDump;
using kesh::vorn_sdk::libraryDoubleText;
using nlohmann::json;

// The text written after "x", or the failure's type and text.
std::string written(const json& value) {
  // Starting from a non-empty string catches a writer that replaces its target instead of
  // appending: null would then come back as "ull" once the first character is cut off.
  std::string out = "x";
  try {
    appendLibraryDump(out, value);
  } catch (const json::type_error& e) {
    return std::string("type_error ") + e.what();
  }
  return out.substr(1);
}

// Mirrors written() for the public dump(). Both turn a type_error into text, so a value that
// dump() refuses, such as the string cut after \xc3, must be refused by the adapter with the same
// message.
std::string dumped(const json& value) {
  try {
    return value.dump();
  } catch (const json::type_error& e) {
    return std::string("type_error ") + e.what();
  }
}

std::string doubleText(double d) {
  // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so 32
  // bytes are enough.
  char buffer[32];
  return std::string(buffer, libraryDoubleText(buffer, buffer + sizeof buffer, d));
}

}  // namespace

TEST(JsonLibraryWriter, WritesWhatDumpWrites) {
  // NaN and infinity are here because dump() writes them as null. The explicit length 12 keeps the
  // text after the embedded NUL, which a plain literal would lose.
  const json values[] = {
      nullptr,
      true,
      false,
      0,
      -1,
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::uint64_t>::max(),
      0.0,
      -0.0,
      1.0,
      0.1,
      1e21,
      5e-324,
      1.7976931348623157e308,
      std::nan(""),
      HUGE_VAL,
      "",
      "plain",
      "quote \" back\\slash \n\t\r\b\f\x01\x1f del \x7f",
      "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80",
      "bad \xff byte",
      "cut \xc3",
      std::string("nul \0 inside", 12),
      json::array(),
      json::object(),
      json{{"z", 1}, {"a", {1, 2.5, "s"}}, {"m", {{"k", nullptr}}}},
      json::binary({1, 2, 3}),
  };
  for (const json& value : values) EXPECT_EQ(written(value), dumped(value)) << dumped(value);
  // Appends: what was there stays.
  std::string out = "[";
  appendLibraryDump(out, json(1));
  appendLibraryDump(out, json("a"));
  EXPECT_EQ(out, "[1\"a\"");
}

TEST(JsonLibraryWriter, DoublesAreWhatDumpWrites) {
  for (double d : {0.0, -0.0, 1.0, -1.5708, 0.4123, 1e20, 1e21, 1e-5, 5e-324,
                   2.2250738585072014e-308, 1.7976931348623157e308, 1.0 / 3})
    EXPECT_EQ(doubleText(d), json(d).dump()) << d;
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    // Random bits, not random values, spread the samples over all exponents, subnormals included.
    const std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // About one pattern in 2048 has the exponent of infinity or NaN. dump() writes null for those,
    // so they are left out here.
    if (!std::isfinite(d)) continue;
    ASSERT_EQ(doubleText(d), json(d).dump()) << bits;
  }
}

TEST(JsonLibraryWriter, EachThreadWritesItsOwnText) {
  const json value{{"pose", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}}, {"name", "caf\xc3\xa9"}};
  const std::string expected = value.dump();
  // The vector gets its full size before the threads start, because they hold references to its
  // elements.
  std::vector<std::string> texts(4);
  std::vector<std::thread> threads;
  for (std::string& text : texts) {
    threads.emplace_back([&value, &text] {
      for (int i = 0; i < 2000; ++i) {
        // Without this the 2000 rounds would pile up in one string. The final comparison sees the
        // last round.
        text.clear();
        appendLibraryDump(text, value);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& text : texts) EXPECT_EQ(text, expected);
}

}  // namespace test_json_library_writer
