/*
 * Checks the two lookups that turn an integer into text: returnValue2Str gives null for a value it
 * does not know, while errorCode2Str gives a fixed placeholder and never null in these tests.
 * Hand-picked cases pin exact wording and the gaps between code ranges. A sweep over a wide span
 * of integers then collects the codes that have a text and compares them with the set built by
 * controllerCodes(). Two small checkers, one for UTF-8 and one for placeholder braces, are applied
 * to the texts found and have a test of their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common_interface/error_code_texts.h"
#include "common_interface/vorn_error_codes.h"

namespace test_error_texts {

namespace {

using kesh::common_interface::errorCode2Str;
using kesh::common_interface::returnValue2Str;

// The text errorCode2Str returns for a code without an entry. The sweep below recognises gaps by
// comparing content with it, so a change of wording must be made here too, or the gaps would be
// collected as real codes.
constexpr char kUnknown[] = "Max error code";

struct Case {
  int value;
  const char* expected;  // nullptr: no text at all
};

TEST(ReturnValueTexts, KnownValuesAndNullForOthers) {
  // An empty text and a null pointer are different answers: 7 is known but has nothing to say, 29
  // is not known. The neighbours of 28 and 99999 and the two integer limits probe the edges.
  const Case cases[] = {
      {0, "成功"},
      {7, ""},  // empty, not null
      {11, "input/output error"},
      {23, "逆解计算不收敛\xEF\xBC\x8C计算出错"},  // full-width comma U+FF0C
      {27, "目标点存在解析解\xEF\xBC\x8C但均不满足选解条件"},
      {28, "逆解返回未知类型错误"},
      {99999, "Unkown error occurred."},
      {29, nullptr},
      {-1, nullptr},
      {99998, nullptr},
      {100000, nullptr},
      {INT_MIN, nullptr},
      {INT_MAX, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const char* text = returnValue2Str(c.value);
    if (c.expected == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      // Fatal on purpose: if a text is missing, the test stops here with the case's value in the
      // trace.
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.expected);
    }
  }
  EXPECT_STREQ(returnValue2Str(kesh::common_interface::VORN_NOT_IMPLETEMENT), "接口未实现");
}

TEST(ErrorCodeTexts, TemplatesAndUnknownCodes) {
  const Case cases[] = {
      {0, "Debug message {}"},
      {1, "{}"},
      {3, "{}"},
      {4, "Invalid arguments."},
      {10001, "joint{} error: over current"},
      {10002, "joint{} error: over voltage"},
      {10009, "joint{} error: encoder pollustion"},
      {10010, "joint{} error: enocder z signal"},
      {10023, "joint{} error: unkown error. Check communication with joint."},
      {10025, "joint{} error: motor stucked."},
      {20001, "robot error type! 机械臂类型错误"},
      // Full-width parentheses U+FF08 / U+FF09.
      {20007,
       "driver firmware version error! 驱动器版本错误\xEF\xBC\x88关节固件版本不一致\xEF\xBC\x89"},
      {20017, "robot system error:mcu communication error!"},
      {20019,
       "Interface board may be disconnected. Please check connection between IPC and Interface "
       "board."},
      {30001, "Something is pulling the robot."},
      {30014, "Protective Stop: Collision detected by joint {}"},
      {30042, "Joint {} temperature too high(>{}\xE2\x84\x83)"},  // U+2103, one character
      {30050, "{} axis exceeds the safety plane limit (Move_type:{} id:{})."},
      {30084, "Inverse kinematics solution failed. Reference angle [{}] exceeds joint limit [{}]."},
      {30091,
       "The state of the running machine is {}, not {}. {} function execution failed because the "
       "state is wrong."},
      {30200, "Robot type changed to '{}', and robot subtype changed to '{}'"},
      {30304,
       "Robot dynamics parameters are invalid. HandGuide will be disabled and may cause accidental "
       "collision"},
      {40013, "10 second Average tool IO Current of {} A is outside of the allowed range."},
      {50001, "Lost package from pedstral"},
      {60006, "Lost package from joint  {}"},
      {60060, "Idle power consumption to high"},
      {60072, "Poweron robot timeout"},
      {60078, "Poweron robot timeout"},
      // Neighbours of real codes and codes outside every range.
      {-1, kUnknown},
      {5, kUnknown},
      {10000, kUnknown},
      {10026, kUnknown},
      {30110, kUnknown},
      {30199, kUnknown},
      {30202, kUnknown},
      {30300, kUnknown},
      {30307, kUnknown},
      {40008, kUnknown},
      {40010, kUnknown},
      {50002, kUnknown},
      {60010, kUnknown},
      {60079, kUnknown},
      {99999, kUnknown},
      {INT_MIN, kUnknown},
      {INT_MAX, kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const char* text = errorCode2Str(c.value);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.expected);
  }
}

TEST(ErrorCodeTexts, BackslashNIsTwoCharactersNotALineBreak) {
  const std::string text = errorCode2Str(30092);
  // The first search looks for a backslash followed by the letter n, the second for a real line
  // feed. The text must hold the two characters as they stand.
  EXPECT_NE(text.find("\\n"), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

// Decodes one sequence per pass: the lead byte gives the length and the first bits, and
// continuation bytes add six bits each. For E2 84 83 the value grows from 0x2 to 0x84 to 0x2103.
// An empty string is valid.
bool validUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    unsigned long cp;
    if (lead < 0x80) {
      extra = 0;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return false;
    }
    // The loop condition keeps i below the size, so this unsigned subtraction cannot wrap, and the
    // check keeps s[i + k] below within the string.
    if (extra > s.size() - i - 1) return false;  // truncated sequence
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(s[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cont & 0x3F);
    }
    // Smallest code point that needs the given number of extra bytes. C0 AF decodes to 0x2F, below
    // the 0x80 required for two bytes, so it is refused as overlong. ED A0 80 decodes to 0xD800
    // and falls in the surrogate range.
    static const unsigned long kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Every brace must belong to a "{}" pair: the service substitutes arguments by searching for "{}".
bool bracesPaired(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '{') {
      if (i + 1 >= s.size() || s[i + 1] != '}') return false;
      // Steps over the closing brace just matched; otherwise the next pass would take it for a
      // stray one and return false.
      ++i;
    } else if (s[i] == '}') {
      return false;
    }
  }
  return true;
}

TEST(ErrorCodeTexts, UtilityCheckersRejectBadInput) {
  EXPECT_TRUE(validUtf8("a\xE2\x84\x83"));
  EXPECT_FALSE(validUtf8("\xE2\x84"));      // truncated sequence
  EXPECT_FALSE(validUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(validUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_TRUE(bracesPaired("a{}b{}"));
  EXPECT_FALSE(bracesPaired("a{0}"));
  EXPECT_FALSE(bracesPaired("a}{"));
  EXPECT_FALSE(bracesPaired("a{"));
}

// The codes that must have a text, written out independently of the lookup. Both ends of a range
// are included, and the gaps matter as much as the members: 60010 lies between two ranges and must
// stay unknown.
std::set<int> controllerCodes() {
  std::set<int> codes;
  auto range = [&codes](int first, int last) {
    for (int c = first; c <= last; ++c) codes.insert(c);
  };
  range(0, 4);
  range(10001, 10025);
  range(20001, 20020);
  range(30001, 30109);
  range(30200, 30201);
  range(30301, 30306);
  range(40001, 40007);
  range(40011, 40016);
  range(40021, 40022);
  range(40031, 40032);
  range(50001, 50001);
  range(60001, 60009);
  range(60011, 60014);
  range(60021, 60026);
  for (int c : {60030, 60040, 60050, 60060}) codes.insert(c);
  range(60071, 60078);
  return codes;
}

TEST(ErrorCodeTexts, ExactlyTheControllerCodesHaveWellFormedTexts) {
  const std::set<int> expected = controllerCodes();
  // Guards the list itself: a set drops duplicates, so overlapping ranges or a mistyped bound
  // would usually change the count.
  ASSERT_EQ(expected.size(), 216u);

  // Every code with a text lies in [0, 60078]; scanning well past both ends catches strays.
  std::set<int> found;
  for (int code = -1000; code <= 200000; ++code) {
    const char* text = errorCode2Str(code);
    ASSERT_NE(text, nullptr) << code;
    if (std::strcmp(text, kUnknown) == 0) continue;
    found.insert(code);
    SCOPED_TRACE(code);
    const std::string s = text;
    EXPECT_FALSE(s.empty());
    EXPECT_TRUE(validUtf8(s)) << s;
    EXPECT_TRUE(bracesPaired(s)) << s;
    if (code >= 10001 && code <= 10025) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(s.rfind("joint{} error: ", 0), 0u) << s;
    }
  }
  // Equality works both ways: a listed code without a text and a text for an unlisted code both
  // fail.
  EXPECT_EQ(found, expected);
}

TEST(ReturnValueTexts, AllTextsAreValidUtf8) {
  std::vector<int> values;
  for (int v = 0; v <= 28; ++v) values.push_back(v);
  values.push_back(99999);
  for (int v : values) {
    const char* text = returnValue2Str(v);
    ASSERT_NE(text, nullptr) << v;
    EXPECT_TRUE(validUtf8(text)) << v;
    // Compares two booleans, so 7, 9 and 12 must be empty and the other values here must not be.
    EXPECT_EQ(std::strlen(text) == 0, v == 7 || v == 9 || v == 12) << v;
  }
}

}  // namespace

}  // namespace test_error_texts
