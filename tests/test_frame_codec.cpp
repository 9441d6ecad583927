/*
 * Pins down the byte format and the state handling of a frame parser and of the two functions that
 * write frames. Many parser tests run bytes through Feeder, which calls parse chunk by chunk and
 * notes which call reported which frame; tests about callbacks or buffer reuse hold a FrameParser
 * directly. The parser's input is built by small helpers here, so a mistake shared by writer and
 * parser would still show. A parser carries its state from call to call, so the order of feeds
 * within a test is part of the case. The last test joins both halves by parsing what the builders
 * wrote.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/frame/frame_codec.h"

namespace test_frame_codec {

namespace {

using kesh::vorn_sdk::buildFrame;
using kesh::vorn_sdk::buildRtdeFrame;
using kesh::vorn_sdk::FrameCallback;
using kesh::vorn_sdk::FrameParser;
using Bytes = std::vector<std::uint8_t>;

// Wire bytes written out by hand, independent of the library's writer.
std::string type0(const std::string& payload) {
  // The explicit length 4 keeps the zero type byte, at which a plain C string would end. Two
  // length bytes follow, high byte first, so the payload must stay below 65536 bytes.
  return std::string("SOF\x00", 4) + char(payload.size() >> 8) + char(payload.size()) + payload;
}
std::string type1(const std::string& payload) {
  std::string header("SOF\x01", 4);
  // High byte first: a 28-byte payload gives 00 00 00 1C.
  for (int shift = 24; shift >= 0; shift -= 8) header += char(payload.size() >> shift);
  return header + payload;
}

struct Frame {
  int call;  // index of the parse call that reported it
  char type;
  std::string payload;
  bool operator==(const Frame& o) const {
    return call == o.call && type == o.type && payload == o.payload;
  }
};
std::ostream& operator<<(std::ostream& os, const Frame& f) {
  // The type is printed as a number because 0, 1 and 2 are control characters.
  return os << "{call " << f.call << ", type " << int(f.type) << ", " << f.payload.size()
            << " bytes}";
}

// Feeds chunks to one parser, recording each frame with the call that reported it.
struct Feeder {
  FrameParser parser;
  std::vector<Frame> frames;
  std::vector<int> results;
  int call = 0;
  // The lambda holds this Feeder's address, so a copied Feeder would go on recording into the old
  // one.
  FrameCallback callback = [this](char* data, std::size_t length, char type) {
    // Copies the bytes, since the parser reuses its buffer for later frames.
    frames.push_back({call, type, std::string(data, length)});
  };
  void feed(const std::string& chunk) {
    // When parse throws, neither the result nor the call count is recorded.
    results.push_back(parser.parse(chunk.data(), chunk.size(), callback));
    ++call;
  }
};

TEST(FrameParser, Type1FrameInEverySplit) {
  const std::string payload = "{\"jsonrpc\":\"2.0\",\"result\":0}";
  const std::string wire = type1(payload);
  const Frame expected_frame{0, 1, payload};

  // Every cut into two or three pieces: covers a cut after each of the four
  // length bytes and every position of the payload.
  for (std::size_t i = 1; i < wire.size(); ++i) {
    // Starting at j == i gives the two-piece cuts; the 36-byte wire makes 630 combinations in all.
    for (std::size_t j = i; j < wire.size(); ++j) {
      Feeder f;
      f.feed(wire.substr(0, i));
      if (j > i) f.feed(wire.substr(i, j - i));
      f.feed(wire.substr(j));
      Frame expected = expected_frame;
      // The last piece is never empty, so it brings the payload's last byte and its call must
      // report the frame.
      expected.call = f.call - 1;
      ASSERT_EQ(f.frames, std::vector<Frame>{expected}) << "cuts " << i << ", " << j;
      for (int r : f.results) EXPECT_EQ(r, 0);
    }
  }

  Feeder one_by_one;
  for (char c : wire) one_by_one.feed(std::string(1, c));
  Frame expected = expected_frame;
  // One byte per call completes the frame on the last of 36 calls, index 35.
  expected.call = static_cast<int>(wire.size()) - 1;
  EXPECT_EQ(one_by_one.frames, std::vector<Frame>{expected});
}

TEST(FrameParser, ByteExactCases) {
  // 258 is 0x0102, so swapped length bytes would read as 513 and fail.
  const std::string p258(258, 'p');
  const std::string lost = type0("abc");  // holds no 'S', 'O' or 'F' after its marker
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<int> results;
    std::vector<Frame> frames;
  };
  // A call that skips bytes outside a frame returns -1, yet still reports the frames it finds. The
  // byte that breaks a partial marker is not tried as a new start: in "xyS" followed by "SOF", the
  // second S breaks the match, O and F are skipped, and that frame is lost. The chunk cut after
  // five bytes ends between the two length bytes. Type 2 has no length field, so its four bytes
  // are a whole frame.
  const Case cases[] = {
      {"258 bytes from length bytes 01 02",
       {std::string("SOF\x00\x01\x02", 6) + p258},
       {0},
       {{0, 0, p258}}},
      {"two frames in one call, then a third completing next call",
       {type0("one") + type1("two") + type0("three").substr(0, 5), type0("three").substr(5)},
       {0, 0},
       {{0, 0, "one"}, {0, 1, "two"}, {1, 0, "three"}}},
      {"garbage without S is skipped",
       {"xyz\x01" + type0("ok"), type0("clean")},
       {-1, 0},
       {{0, 0, "ok"}, {1, 0, "clean"}}},
      {"garbage ending in S loses the frame",
       {"xyS" + lost + type0("next")},
       {-1},
       {{0, 0, "next"}}},
      {"garbage ending in S O loses the frame",
       {"xySO" + lost + type0("next")},
       {-1},
       {{0, 0, "next"}}},
      {"S O S O F loses the frame", {"SO" + lost, type0("next")}, {-1, 0}, {{1, 0, "next"}}},
      {"S S O F loses the frame", {"S" + lost, type0("next")}, {-1, 0}, {{1, 0, "next"}}},
      {"type 2 is reported at once, the next byte starts a frame",
       {std::string("SOF\x02", 4), "SOF" + std::string("\x02", 1) + type0("x")},
       {0, 0},
       {{0, 2, ""}, {1, 2, ""}, {1, 0, "x"}}},
      {"empty type-0 and type-1 frames are reported at once",
       {type0(""), type1("")},
       {0, 0},
       {{0, 0, ""}, {1, 1, ""}}},
      {"payload holding a marker is not rescanned",
       {type1("SOF\x01SOF")},
       {0},
       {{0, 1, "SOF\x01SOF"}}},
  };
  for (const Case& c : cases) {
    Feeder f;
    for (const std::string& chunk : c.chunks) f.feed(chunk);
    EXPECT_EQ(f.results, c.results) << c.name;
    EXPECT_EQ(f.frames, c.frames) << c.name;
  }
}

TEST(FrameParser, CallbackChoice) {
  std::vector<std::string> own, given;
  FrameParser parser([&](char* d, std::size_t n, char) { own.emplace_back(d, n); });
  const std::string a = type0("a"), b = type0("b");
  // A callback passed to parse takes the place of the constructor's for this call only; the next
  // call passes none and falls back.
  parser.parse(a.data(), a.size(), [&](char* d, std::size_t n, char) { given.emplace_back(d, n); });
  parser.parse(b.data(), b.size());
  EXPECT_EQ(given, std::vector<std::string>{"a"});
  EXPECT_EQ(own, std::vector<std::string>{"b"});

  FrameParser silent;  // no callback anywhere: the frame is dropped
  EXPECT_EQ(silent.parse(a.data(), a.size()), 0);
  EXPECT_EQ(silent.parse(b.data(), b.size()), 0);
}

// A length header of `length` bytes for `type`.
std::string header(char type, std::uint32_t length) {
  std::string h("SOF", 3);
  h += type;
  // Two length bytes for type 0, four otherwise. No payload is added, so a header can announce far
  // more than is sent.
  for (int shift = type == 0 ? 8 : 24; shift >= 0; shift -= 8) h += char(length >> shift);
  return h;
}

TEST(FrameParser, LengthBeyondTheBoundThrowsAndResynchronises) {
  struct Case {
    std::size_t bound;  // 0: the default
    char type;
    std::uint32_t length;
    const char* error;  // null: accepted, nothing reserved for it
  } cases[] = {
      {0, 1, 64u << 20, nullptr},
      {0, 1, (64u << 20) + 1, "frame length 67108865 exceeds 67108864"},
      {0, 1, 0x80000000u, "frame length 2147483648 exceeds 67108864"},
      {std::size_t(1) << 40, 1, 0x7fffffffu, nullptr},  // clamped to the signed count
      {std::size_t(1) << 40, 1, 0x80000000u, "frame length 2147483648 exceeds 2147483647"},
      {65535, 0, 65535, nullptr},
      {65535, 1, 65536, "frame length 65536 exceeds 65535"},
      {100, 0, 101, "frame length 101 exceeds 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " under " + std::to_string(c.bound));
    Feeder f;
    // The constructor's callback can be null because feed passes its own on each call.
    if (c.bound) f.parser = FrameParser(nullptr, c.bound);
    if (!c.error) {
      f.feed(header(c.type, c.length) + "only a few bytes");
      // Only 16 payload bytes arrive, so even an announced 2147483647 must not push the buffer
      // past 64 KiB.
      EXPECT_LE(f.parser.payloadCapacity(), 64u * 1024u);
      EXPECT_TRUE(f.frames.empty());
      // reset drops the partial frame; capacity stays.
      const std::size_t capacity = f.parser.payloadCapacity();
      // Without this, the next frame would be taken as payload of the unfinished one.
      f.parser.reset();
      EXPECT_EQ(f.parser.payloadCapacity(), capacity);
    } else {
      try {
        f.feed(header(c.type, c.length) + "tail");
        ADD_FAILURE() << "no exception";
      } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    }
    // The accepted feed has advanced the counter and the throwing one has not; setting it gives
    // both branches index 1.
    f.call = 1;
    f.feed(type1("clean"));
    EXPECT_EQ(f.frames, (std::vector<Frame>{{1, 1, "clean"}}));
    EXPECT_EQ(f.results.back(), 0);
  }
}

TEST(FrameParser, TrimLetsALargeBufferGo) {
  Feeder f;
  f.feed(type1(std::string(3u << 20, 'x')));
  ASSERT_EQ(f.frames.size(), 1u);
  EXPECT_GE(f.parser.payloadCapacity(), 3u << 20);
  // The 3 MiB frame is already delivered, so nothing in the buffer is still needed.
  f.parser.trim();
  EXPECT_EQ(f.parser.payloadCapacity(), 0u);
  // A small buffer is kept, and a trimmed parser reads on.
  f.feed(type0("small"));
  const std::size_t small = f.parser.payloadCapacity();
  f.parser.trim();
  EXPECT_EQ(f.parser.payloadCapacity(), small);
  f.feed(type0("again"));
  EXPECT_EQ(f.frames.back().payload, "again");
}

TEST(FrameParser, LargeFrameGrowsWithArrivingBytes) {
  std::string payload(300 * 1024 + 7, '\0');
  // The pattern repeats every 256 bytes, which does not line up with 1000-byte chunks, so a lost,
  // repeated or swapped chunk shows.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 31 + 7);
  const std::string wire = type1(payload);
  Feeder f;
  for (std::size_t at = 0; at < wire.size(); at += 1000) f.feed(wire.substr(at, 1000));
  ASSERT_EQ(f.frames.size(), 1u);
  // Comparing inside EXPECT_TRUE keeps a failure from printing 300 KB of payload.
  EXPECT_TRUE(f.frames[0].payload == payload);
  // The capacity must not overshoot the frame: plain doubling from 64 KiB would end at 512 KiB and
  // fail.
  EXPECT_LE(f.parser.payloadCapacity(), payload.size());
}

TEST(FrameParser, SimilarFramesReuseThePayloadBuffer) {
  std::vector<const char*> buffers;
  FrameParser parser([&](char* d, std::size_t, char) { buffers.push_back(d); });
  std::string wire;
  for (int i = 0; i < 50; ++i) wire += type1(std::string(200, char('a' + i % 26)));
  // Each frame takes 208 bytes on the wire, so 1024-byte chunks cut frames at changing places.
  for (std::size_t at = 0; at < wire.size(); at += 1024) {
    parser.parse(wire.data() + at, std::min<std::size_t>(1024, wire.size() - at));
  }
  ASSERT_EQ(buffers.size(), 50u);
  // Equal pointers mean that the buffer never moved and that payloads are not handed out of the
  // input chunk.
  for (const char* b : buffers) EXPECT_EQ(b, buffers[0]);
}

TEST(FrameParser, ThrowingCallbackLeavesParserReadyForTheNextFrame) {
  Feeder f;
  f.callback = [](char*, std::size_t, char) { throw std::runtime_error("consumer"); };
  // The exception leaves parse in the middle of the chunk; the bytes after the first frame are
  // lost, not kept for the next call.
  EXPECT_THROW(f.feed(type0("first") + "rest is not consumed"), std::runtime_error);
  // Index 9 marks frames recorded by this replacement callback.
  f.callback = [&](char* d, std::size_t n, char t) { f.frames.push_back({9, t, {d, n}}); };
  f.feed(type0("second"));
  EXPECT_EQ(f.frames, (std::vector<Frame>{{9, 0, "second"}}));
}

// Frames separated by random garbage that holds no 'S', fed in random chunks:
// every frame arrives exactly once, intact, in order.
TEST(FrameParser, RandomGarbageAndChunks) {
  std::mt19937 rng(12345);
  std::string wire;
  std::vector<std::string> sent;
  for (int i = 0; i < 300; ++i) {
    std::string payload(rng() % 600, '\0');
    for (char& c : payload) c = char(rng());
    std::string garbage(rng() % 5, '\0');
    // O and F may occur, but start nothing without an S. A trailing S would swallow the frame
    // behind it.
    for (char& c : garbage) c = char(rng() % 0x50);  // below 'S'
    wire += garbage + (rng() % 2 ? type0(payload) : type1(payload));
    sent.push_back(payload);
  }
  std::vector<std::string> got;
  FrameParser parser([&](char* d, std::size_t n, char) { got.emplace_back(d, n); });
  for (std::size_t at = 0; at < wire.size();) {
    // At least one byte is taken per round, so the loop ends.
    const std::size_t n = std::min<std::size_t>(1 + rng() % 900, wire.size() - at);
    parser.parse(wire.data() + at, n);
    at += n;
  }
  EXPECT_EQ(got, sent);
}

// Arbitrary bytes, dense in marker bytes and short lengths: no crash, and
// every reported payload is bytes that were really fed.
TEST(FrameParser, ArbitraryBytesReportOnlyFedBytes) {
  std::mt19937 rng(777);
  const char alphabet[] = {'S', 'O', 'F', '\x00', '\x01', '\x02', '\x03', '\x80', 'x'};
  std::string fed;
  int frames = 0;
  FrameParser parser([&](char* d, std::size_t n, char) {
    ++frames;
    // A failed ASSERT leaves only this lambda, not the test.
    ASSERT_NE(fed.find(std::string(d, n)), std::string::npos);
  });
  while (fed.size() < 200000) {
    std::string chunk(1 + rng() % 64, '\0');
    for (char& c : chunk) c = alphabet[rng() % sizeof alphabet];
    // Must come before parse, because the callback searches fed while parse is running.
    fed += chunk;
    try {
      // A type-1 length starting with 'F' or 0x80 is over the 64 MiB default, so std::length_error
      // is an expected outcome here and the same parser goes on.
      const int result = parser.parse(chunk.data(), chunk.size());
      EXPECT_TRUE(result == 0 || result == -1);
    } catch (const std::length_error&) {
    }
  }
  EXPECT_GT(frames, 5);  // the stream did reach the payload paths
}

TEST(BuildFrame, ExactBytes) {
  Bytes out;
  buildRtdeFrame({1, 2, 3}, out);
  EXPECT_EQ(out, (Bytes{0x53, 0x4F, 0x46, 0x00, 0x00, 0x03, 1, 2, 3}));

  out = {0xEE};  // appends after what is there
  buildRtdeFrame(Bytes(300, 0x7A), out);
  ASSERT_EQ(out.size(), 1u + 6u + 300u);
  // 300 is 0x012C, sent high byte first after the 0xEE that was already there.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 7), (Bytes{0xEE, 0x53, 0x4F, 0x46, 0x00, 0x01, 0x2C}));
  EXPECT_EQ(Bytes(out.begin() + 7, out.end()), Bytes(300, 0x7A));

  out.clear();
  buildRtdeFrame({}, out);
  EXPECT_EQ(out, (Bytes{0x53, 0x4F, 0x46, 0x00, 0x00, 0x00}));

  out.clear();
  // The largest payload a two-byte length can describe.
  buildRtdeFrame(Bytes(65535, 1), out);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0x53, 0x4F, 0x46, 0x00, 0xFF, 0xFF}));

  out.clear();
  buildFrame(1, "hello", 5, out);
  EXPECT_EQ(out, (Bytes{0x53, 0x4F, 0x46, 0x01, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'}));
}

TEST(BuildFrame, RefusesWhatTheLengthFieldCannotHold) {
  Bytes out = {9, 9};
  EXPECT_THROW(buildRtdeFrame(Bytes(65536, 0), out), std::length_error);
  EXPECT_THROW(buildFrame(2, "x", 1, out), std::invalid_argument);
  // Both refusals must come before anything is appended, so the caller's bytes stay as they were.
  EXPECT_EQ(out, (Bytes{9, 9}));
}

TEST(BuildFrame, PayloadMayBeTheOutputItself) {
  Bytes v = {'a', 'b', 'c'};
  v.shrink_to_fit();  // force the reserve to move the bytes
  // The payload's length has to be fixed before the header is appended, and its bytes must not be
  // read through a pointer into storage the growing vector has given up.
  buildRtdeFrame(v, v);
  EXPECT_EQ(v, (Bytes{'a', 'b', 'c', 0x53, 0x4F, 0x46, 0x00, 0x00, 0x03, 'a', 'b', 'c'}));
}

TEST(BuildFrame, ParsesBack) {
  Bytes out;
  // Contains a complete type-0 marker, which must pass through as data.
  const Bytes payload = {0xA1, 0x53, 0x4F, 0x46, 0x00};
  buildRtdeFrame(payload, out);
  buildFrame(1, payload.data(), payload.size(), out);
  std::vector<std::pair<char, Bytes>> got;
  FrameParser parser([&](char* d, std::size_t n, char t) {
    got.emplace_back(
        t, Bytes(reinterpret_cast<std::uint8_t*>(d), reinterpret_cast<std::uint8_t*>(d) + n));
  });
  EXPECT_EQ(parser.parse(reinterpret_cast<const char*>(out.data()), out.size()), 0);
  EXPECT_EQ(got, (std::vector<std::pair<char, Bytes>>{{0, payload}, {1, payload}}));
}

}  // namespace

}  // namespace test_frame_codec
