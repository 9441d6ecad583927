/*
 * Checks the exception type's code and text, then the logging layer from the statement macros down
 * to the default handler that writes to stderr. Most log tests stream a record into a handler and
 * inspect what arrived, usually through a recorder that stores each call. A record is handed over
 * when its statement or its log object's scope ends, or earlier on a flush, so the assertions come
 * after that point. Tests of the default output capture stderr around the call instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common_interface/logging.h"
#include "common_interface/vorn_exception.h"

namespace test_core_logging {

namespace {

using kesh::LogHandler;
using kesh::common_interface::VornException;

TEST(VornException, TextCodeAndCopies) {
  struct Case {
    VornException error;
    int code;
    const char* text;
  };
  // With an origin, the text is origin, "-" and message; without one it is the message alone. The
  // dash is added even between empty strings, which gives "-", and a message that itself begins
  // with a minus gives two in a row: "getTcpPose--32601: ...".
  const Case cases[] = {
      {VornException(-6, "moveLine", "RPC request timeout."), -6, "moveLine-RPC request timeout."},
      {VornException(-6, "RPC request timeout."), -6, "RPC request timeout."},
      {VornException(0, "", ""), 0, "-"},
      {VornException(-32601, "getTcpPose", "-32601: Method not found"), -32601,
       "getTcpPose--32601: Method not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.code(), c.code);
    EXPECT_STREQ(c.error.what(), c.text);
  }

  // Thrown by value, caught as the standard base, copied freely.
  try {
    throw VornException(-1, "connect", "refused");
  } catch (const std::exception& e) {
    // The catch sees only the standard base, so the cast proves that the thrown object kept its
    // full type and its code is still reachable.
    const auto* vorn = dynamic_cast<const VornException*>(&e);
    ASSERT_NE(vorn, nullptr);
    VornException copy = *vorn;
    EXPECT_EQ(copy.code(), -1);
    EXPECT_STREQ(copy.what(), "connect-refused");
    EXPECT_STREQ(e.what(), "connect-refused");
  }
}

struct Record {
  int level;
  std::string file;
  int line;
  std::string message;
};

// A component's log handler that keeps every record it is given.
struct Recorder {
  std::vector<Record> records;
  // The returned handler holds a pointer to this recorder, so the recorder must stay in place and
  // outlive every log call that uses the handler.
  LogHandler handler() {
    return [this](int level, const char* file, int line, const std::string& message) {
      records.push_back({level, file, line, message});
    };
  }
};

// The line number is taken on the same source line as the log statement, which is why formatting
// is switched off there. The line feed inside the text must not split the record.
TEST(Log, OneStatementIsOneRecordWithBaseNameAndLine) {
  Recorder recorder;
  const LogHandler handler = recorder.handler();
  // clang-format off
  const int line = __LINE__; ZUDIRO_LOG(handler, 3) << "a\nb " << 42 << ' ' << std::string("x");
  // clang-format on
  ASSERT_EQ(recorder.records.size(), 1u);
  const Record& r = recorder.records[0];
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.file, "test_core_logging.cpp");
  EXPECT_EQ(r.line, line);
  EXPECT_EQ(r.message, "a\nb 42 x");
}

TEST(Log, FilePointsIntoTheSourcePathLiteral) {
  const char* file = nullptr;
  const LogHandler handler = [&](int, const char* f, int, const std::string&) { file = f; };
  ZUDIRO_LOG(handler, 1) << "x";
  ASSERT_NE(file, nullptr);
  // Both sides are char pointers, so this compares addresses, not characters: a copy of the name
  // would fail.
  EXPECT_EQ(file, kesh::fileBaseName(__FILE__));
  EXPECT_GE(file, static_cast<const char*>(__FILE__));
  EXPECT_EQ(std::strchr(file, '/'), nullptr);

  struct Case {
    const char* path;
    std::size_t offset;
  };
  // The offset is where the base name starts: "src/" and "a/" take 6 characters. A path ending in
  // a slash yields its terminator, an empty name, as "/x/" does at 3.
  for (const Case& c :
       {Case{"src/a/connector_asio.h", 6}, Case{"rpc.h", 0}, Case{"/x/", 3}, Case{"", 0}}) {
    EXPECT_EQ(kesh::fileBaseName(c.path), c.path + c.offset) << c.path;
  }
}

// Covers both ways to have no text: a log object never streamed to, and one given an empty string.
TEST(Log, EmptyRecordCallsNoHandler) {
  Recorder recorder;
  const LogHandler handler = recorder.handler();
  { kesh::Log log(handler); }
  ZUDIRO_LOG(handler, 2) << "";
  EXPECT_TRUE(recorder.records.empty());
}

TEST(Log, HandlerIsChosenWhenTheRecordBegins) {
  Recorder first, second;
  LogHandler member = first.handler();
  {
    kesh::Log log(member);
    // The record is delivered at the closing brace, after this assignment, yet must still reach
    // the first recorder.
    member = second.handler();  // replaced while the record is being written
    log.stream(1, "f.h", 7) << "old";
  }
  ZUDIRO_LOG(member, 1) << "new";
  ASSERT_EQ(first.records.size(), 1u);
  EXPECT_EQ(first.records[0].message, "old");
  ASSERT_EQ(second.records.size(), 1u);
  EXPECT_EQ(second.records[0].message, "new");
}

TEST(Log, ExplicitFlushHandsOverTheTextSoFar) {
  Recorder recorder;
  const LogHandler handler = recorder.handler();
  ZUDIRO_LOG(handler, 4) << "part one" << std::flush << "part two" << std::endl;
  // The flush delivers the first part. std::endl adds a line feed and flushes the second, so
  // nothing is left for a third record when the statement ends.
  ASSERT_EQ(recorder.records.size(), 2u);
  EXPECT_EQ(recorder.records[0].message, "part one");
  EXPECT_EQ(recorder.records[1].message, "part two\n");
}

TEST(Log, ThrowingHandlerDoesNotEscapeAndLosesOnlyItsRecord) {
  int calls = 0;
  const LogHandler throwing = [&](int, const char*, int, const std::string&) {
    ++calls;
    throw std::runtime_error("handler failed");
  };
  EXPECT_NO_THROW({ ZUDIRO_LOG(throwing, 1) << "lost"; });
  EXPECT_NO_THROW({ ZUDIRO_LOG(throwing, 1) << "a" << std::flush << "b"; });
  // One call comes from the first statement and two from the second: "a" at the flush, "b" at the
  // end. A throw on "a" therefore does not stop "b" from being offered.
  EXPECT_EQ(calls, 3);

  Recorder recorder;
  ZUDIRO_LOG(recorder.handler(), 1) << "kept";
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0].message, "kept");
}

TEST(Log, DefaultHandlerIsInstalledAndWritesOneLineToStderr) {
  using Fn = void (*)(int, const char*, int, const std::string&);
  // target() gives null unless the stored callable is exactly this function pointer type, so a
  // lambda wrapping the default handler would fail here.
  const Fn* target = kesh::BaseClass_statics<void>::log_handler.target<Fn>();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(*target, &kesh::defaultLogHandler);

  // An empty handler makes the record fall back to the default one.
  const LogHandler none;
  testing::internal::CaptureStderr();
  // clang-format off
  const int line = __LINE__; ZUDIRO_LOG(none, 1) << "RPC client disconnected.";
  // clang-format on
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "[Error] [test_core_logging.cpp:" + std::to_string(line) + "] RPC client disconnected.\n");
}

TEST(Log, NamedFileAndReadyTextRecords) {
  Recorder recorder;
  const LogHandler handler = recorder.handler();
  // clang-format off
  const int line = __LINE__; ZUDIRO_LOG_AS("connector_asio.h", handler, 4) << "Read " << 2;
  // clang-format on
  kesh::logRecord(handler, 4, "rpc.h", 12, "Read more ...");
  ASSERT_EQ(recorder.records.size(), 2u);
  // The given name replaces the source file's, while the line remains that of the statement.
  EXPECT_EQ(recorder.records[0].file, "connector_asio.h");
  EXPECT_EQ(recorder.records[0].line, line);
  EXPECT_EQ(recorder.records[0].message, "Read 2");
  EXPECT_EQ(recorder.records[1].level, 4);
  EXPECT_EQ(recorder.records[1].file, "rpc.h");
  EXPECT_EQ(recorder.records[1].line, 12);
  EXPECT_EQ(recorder.records[1].message, "Read more ...");

  // Without a handler of its own the record goes to the default; a failing
  // handler loses only its record.
  testing::internal::CaptureStderr();
  kesh::logRecord(LogHandler(), 2, "rpc.h", 3, "w");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Warning] [rpc.h:3] w\n");
  EXPECT_NO_THROW(kesh::logRecord(
      [](int, const char*, int, const std::string&) { throw std::runtime_error("x"); }, 1, "f", 1,
      "lost"));
}

TEST(Log, DefaultHandlerLevelNames) {
  // Levels 0 to 5 have names; a level outside them, negative included, is printed as its number.
  const std::pair<int, const char*> cases[] = {
      {0, "Critical"}, {1, "Error"},     {2, "Warning"}, {3, "Info"},
      {4, "Debug"},    {5, "BackTrace"}, {9, "9"},       {-1, "-1"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    kesh::defaultLogHandler(c.first, "rpc.h", 12, "m");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("[") + c.second + "] [rpc.h:12] m\n");
  }
}

}  // namespace

}  // namespace test_core_logging
