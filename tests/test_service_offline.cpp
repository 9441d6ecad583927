// The robot service's offline track (file reader, start, clear, the bounded
// validity polling), position streaming and the identification placeholders,
// against the simulator.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_interface.h"
#include "robot_service/service_offline.h"
#include "tests/support/service_support.h"
#include "tests/support/temp_file.h"

namespace test_service_offline {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using kesh::robot_service::OfflineTrackLimits;
using zudiro_test::serviceLines;
using zudiro_test::serviceOutput;
using zudiro_test::TempFile;
using Joints = std::vector<double>;
using Strings = std::vector<std::string>;

// The prefix has to be defined before the names below, since they are built from it when the
// program starts and are initialised in the order written.
const std::string kMc = "rob1.MotionControl.";
const std::string kAlloc = kMc + "pathBufferAlloc";
const std::string kAppend = kMc + "pathBufferAppend";
const std::string kEval = kMc + "pathBufferEval";
const std::string kValid = kMc + "pathBufferValid";
const std::string kMove = kMc + "movePathBuffer";
const std::string kFree = kMc + "pathBufferFree";
const std::string kServo = kMc + "servoJoint";

// Replaces the process-wide track limits for one test.
struct LimitsOverride {
  // Setting the limits returns the previous ones, which are kept here and written back by the
  // destructor. This also works when an assertion leaves the test early, so a short poll limit
  // cannot leak into another test.
  OfflineTrackLimits saved;
  explicit LimitsOverride(OfflineTrackLimits limits)
      : saved(kesh::robot_service::setOfflineTrackLimits(limits)) {}
  ~LimitsOverride() { kesh::robot_service::setOfflineTrackLimits(saved); }
};

ns::wayPoint_S joints(double first, double step = 0.0) {
  ns::wayPoint_S wp{};
  // With a step of 0 the six joints are equal, so one number identifies the waypoint. joints(3,
  // 0.125) gives 3, 3.125, 3.25 up to 3.625, values a double holds exactly, so they can be
  // compared without tolerance.
  for (int i = 0; i < 6; ++i) wp.jointAngles[i] = first + i * step;
  return wp;
}

// Fixture for the logged-in track and streaming tests. Its standing answers let a start run
// through to the move; a test then scripts only the step it wants to fail or delay.
class ServiceOffline : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    for (const auto& m : {kAlloc, kAppend, kEval, kMove, kFree, kServo}) {
      sim.setAction(m, {{"result", 0}});
    }
    // The validity answer is a boolean, unlike the result numbers of the other calls. False means
    // poll again.
    sim.setAction(kValid, {{"result", true}});
  }

  // The joint lists that the starts appended, in order.
  std::vector<Joints> appended() {
    std::vector<Joints> out;
    // The groups are joined into one list, so callers compare waypoints without regard to how they
    // were split. The order of the requests and that within each group are kept.
    for (auto& p : params(kAppend)) {
      EXPECT_EQ(p["name"], "rec");
      for (auto& q : p["waypoints"]) out.push_back(q.get<Joints>());
    }
    return out;
  }
  // Starts the track (the validity answered true) and returns the appended
  // joint lists; the recorded requests are cleared first.
  std::vector<Joints> startAndCollect() {
    // Without the clear, requests of an earlier start in the same test would be counted as part of
    // this one. The append itself sends nothing, so no useful record is lost.
    sim.command({{"cmd", "clear"}});
    testing::internal::CaptureStdout();
    const int rc = service->robotServiceOfflineTrackMoveStartup(true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    return appended();
  }
  // The "size" of the last allocation.
  int allocatedSize() {
    auto p = params(kAlloc);
    // The -1 marks that no allocation was sent, which differs from 0, the size sent for an empty
    // track.
    return p.empty() ? -1 : p.back()["size"].get<int>();
  }
};

// ---- file reader ---------------------------------------------------------------

TEST_F(ServiceOffline, FileLinesParsedIndependently) {
  struct Row {
    std::string line;
    Joints q;
  };
  // A value that cannot be read ends its line: the angles before it are kept and the rest stay 0.
  // The next line starts afresh, and a bad or empty line still yields a waypoint. Any character
  // that is not blank serves as a separator, so in ".5x7" the x parts 0.5 from 7, and "trailing"
  // loses its t before reading stops.
  const std::vector<Row> rows = {
      {"0.1,0.2,0.3,0.4,0.5,0.6", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}},
      {"1,2,3,4,5,6", {1, 2, 3, 4, 5, 6}},
      {"0.5;0.25", {0.5, 0.25, 0, 0, 0, 0}},
      {"1 2 3", {1, 3, 0, 0, 0, 0}},  // the digit 2 is the separator
      {"1,2,3,4,5,6,7", {1, 2, 3, 4, 5, 6}},
      {"", {0, 0, 0, 0, 0, 0}},
      {"  -1.5e-1 ,+2E2,  .5x7", {-0.15, 200, 0.5, 7, 0, 0}},
      {"1,,2", {1, 0, 0, 0, 0, 0}},     // a second separator ends the line
      {"1,2\r", {1, 2, 0, 0, 0, 0}},    // CRLF line end
      {"1e400,2", {0, 0, 0, 0, 0, 0}},  // out of range: no DBL_MAX angle
      {"0.5,-1e400,3", {0.5, 0, 0, 0, 0, 0}},
      {"nan,1", {0, 0, 0, 0, 0, 0}},
      {"0.25,inf", {0.25, 0, 0, 0, 0, 0}},
      {"joint 1", {0, 0, 0, 0, 0, 0}},
      {"4.5,5.5 trailing text", {4.5, 5.5, 0, 0, 0, 0}},
      {"7,8", {7, 8, 0, 0, 0, 0}},
  };
  std::string text;
  for (const auto& r : rows) text += r.line + "\n";  // the final line feed adds no line
  TempFile file(text);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(file.path.c_str()), 0);

  const auto got = startAndCollect();
  // One waypoint per line, the empty and the unreadable ones included. Dropping them would shift
  // the timing of the track, as the points are played at a fixed interval.
  EXPECT_EQ(allocatedSize(), static_cast<int>(rows.size()));
  ASSERT_EQ(got.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(got[i], rows[i].q) << rows[i].line;

  // A last line without a line feed counts.
  TempFile unterminated("9");
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(unterminated.path.c_str()), 0);
  const auto again = startAndCollect();
  // Appending adds to the track already held and does not replace it, so the earlier rows are sent
  // again in front of the new waypoint.
  ASSERT_EQ(again.size(), rows.size() + 1);
  EXPECT_EQ(again.back(), (Joints{9, 0, 0, 0, 0, 0}));
}

TEST_F(ServiceOffline, FileMissingOrEmpty) {
  // One waypoint is put in first, so that the last check can tell an untouched track from an
  // emptied one.
  service->robotServiceOfflineTrackWaypointAppend({joints(0.5)});
  TempFile empty("");
  testing::internal::CaptureStdout();
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend("/nonexistent/zudiro/track.txt"),
            10002);
  // The cast selects the overload that takes a path. A null path is handled like a file that does
  // not exist, with the same code and the same message.
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(static_cast<const char*>(nullptr)),
            10002);
  // An empty file has no lines and so no waypoint. It gets its own code, 10001, and prints
  // nothing, which is why only two messages are expected.
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(empty.path.c_str()), 10001);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()),
            "sdk log: file not exist.\nsdk log: file not exist.\n");
  EXPECT_TRUE(sim.requests().empty());
  EXPECT_EQ(startAndCollect(), (std::vector<Joints>{Joints(6, 0.5)}));
}

TEST_F(ServiceOffline, FileOf4500LinesKeepsCountAndOrder) {
  std::string text;
  for (int i = 0; i < 4500; ++i) text += std::to_string(i) + ",0.5\n";
  TempFile file(text);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(file.path.c_str()), 0);
  const auto got = startAndCollect();
  EXPECT_EQ(allocatedSize(), 4500);
  // 4500 waypoints in groups of ten make 450 requests. The first value of a line is its index, so
  // a lost, doubled or moved line is found at its place.
  EXPECT_EQ(params(kAppend).size(), 450u);
  ASSERT_EQ(got.size(), 4500u);
  for (int i = 0; i < 4500; ++i) ASSERT_EQ(got[i], (Joints{double(i), 0.5, 0, 0, 0, 0})) << i;
}

// A track file may hold any number of lines: well past the 100 000 of a
// 100 s recording at 1 kHz. Only the count and the first group are looked at
// on the wire (the start is cut short by a refused append).
TEST_F(ServiceOffline, FileAbove100000LinesIsAccepted) {
  constexpr int kLines = 150000;
  service->robotServiceOfflineTrackWaypointAppend({joints(0.5)});
  std::string text;
  text.reserve(kLines * 8);
  for (int i = 0; i < kLines; ++i) text += std::to_string(i) + ",-1\n";
  TempFile file(text);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(file.path.c_str()), 0);

  // The refusal answers the first group, so the start ends with 10008 after one append. The
  // remaining 149991 waypoints are not sent, which keeps the test short while the allocation
  // already tells the full count.
  sim.script(kAppend, {{{"error", {{"code", -32000}, {"message", "full"}}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceOfflineTrackMoveStartup(true), 10008);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(allocatedSize(), kLines + 1);
  std::vector<Joints> first = appended();
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first[0], Joints(6, 0.5));
  // The waypoint from before the file takes the first place of the group, so place i holds line i
  // - 1.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(first[i], (Joints{i - 1.0, -1, 0, 0, 0, 0})) << i;
}

// Lines that span the reader's pieces (it reads 64 KiB at a time) arrive
// whole and in order, the last one without a line feed too.
TEST_F(ServiceOffline, FileLinesAcrossReadPiecesStayWhole) {
  std::string text;
  std::vector<Joints> want;
  for (int i = 0; want.size() < 700; ++i) {
    // 100 to 900 characters: numbers, then blanks up to the length.
    const std::string numbers = std::to_string(i) + ";" + std::to_string(i % 7) + ".25";
    // The padding grows by 37 from line to line and wraps at 800, so line ends fall at changing
    // places relative to the reader's pieces. Blanks after the last number do not add a value.
    text += numbers + std::string(100 + (i * 37) % 800, ' ');
    want.push_back({double(i), i % 7 + 0.25, 0, 0, 0, 0});
    if (want.size() < 700) text += "\n";
  }
  // Makes sure the text fills more than four pieces. If the lines were made shorter, the test
  // could pass without a line ever crossing a boundary.
  ASSERT_GT(text.size(), 4u * 64 * 1024);
  TempFile file(text);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(file.path.c_str()), 0);
  EXPECT_EQ(startAndCollect(), want);
}

// What protects the process: a line longer than 1 MiB (a file without line
// feeds, say) refuses the file as a whole, the track unchanged, and so does
// a file that cannot be read.
TEST_F(ServiceOffline, FileLineBoundRefusesWholeFile) {
  using kesh::robot_service::kOfflineTrackFileMaxLineLength;
  // The bound is fixed here because the messages expected below contain it as text.
  ASSERT_EQ(kOfflineTrackFileMaxLineLength, 1048576u);
  service->robotServiceOfflineTrackWaypointAppend({joints(0.5)});

  // The longest accepted line: the number, then blanks up to the bound.
  TempFile longest("2" + std::string(kOfflineTrackFileMaxLineLength - 1, ' ') + "\n3");
  TempFile tooLong("3" + std::string(kOfflineTrackFileMaxLineLength, ' ') + "\n");
  // 200 empty lines, then one too long without a line feed.
  TempFile lateTooLong(std::string(200, '\n') +
                       std::string(kOfflineTrackFileMaxLineLength + 1, '4'));
  // Eight megabytes without a line feed, the numbers at its end.
  TempFile huge(std::string(8 << 20, ' ') + "4,5");
  // The temporary file serves only as a source for an unused path. It is removed and a directory
  // made in its place, which can be found but not read as a file.
  TempFile directory("");
  ::unlink(directory.path.c_str());
  ASSERT_EQ(::mkdir(directory.path.c_str(), 0700), 0);

  testing::internal::CaptureStdout();
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(tooLong.path.c_str()), 10002);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(lateTooLong.path.c_str()), 10002);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(huge.path.c_str()), 10002);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(directory.path.c_str()), 10002);
  const std::string out = serviceOutput(testing::internal::GetCapturedStdout());
  ::rmdir(directory.path.c_str());
  // The message names the line, counted from 1: the 200 empty lines put the long one at 201.
  // Reading a directory fails with the system's own text instead.
  EXPECT_EQ(out,
            "sdk log: track file line 1 is longer than 1048576 characters.\n"
            "sdk log: track file line 201 is longer than 1048576 characters.\n"
            "sdk log: track file line 1 is longer than 1048576 characters.\n"
            "sdk log: track file cannot be read: Is a directory\n");
  // The 200 lines ahead of the long one would have been valid waypoints. They do not appear, so
  // lines are taken over only after the whole file has been accepted.
  EXPECT_EQ(startAndCollect(), (std::vector<Joints>{Joints(6, 0.5)}));

  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(longest.path.c_str()), 0);
  EXPECT_EQ(startAndCollect(),
            (std::vector<Joints>{Joints(6, 0.5), {2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}}));
}

// The line reader against the formatted extraction of a double that it
// stands in for: the same angles, bit for bit, on lines made to find the
// edges (signs, points, exponents, range, separators, blanks).
TEST(TrackLineParser, ReadsAsTheFormattedExtraction) {
  auto reference = [](const std::string& line) {
    std::array<double, 6> q{};
    std::istringstream in(line);
    // The classic locale fixes the point as the decimal sign and turns off digit grouping,
    // whatever locale the process runs in.
    in.imbue(std::locale::classic());
    for (int i = 0; i < 6; ++i) {
      if (i > 0) {
        char separator;
        if (!(in >> separator)) break;
      }
      // The value is taken over only after a successful read. On overflow the extraction fails but
      // still stores the largest double, which would end up in the result if it read straight into
      // q.
      double value;
      if (!(in >> value)) break;
      q[i] = value;
    }
    return q;
  };
  // The entry with a zero byte is given its length, as the string would otherwise end there. Its
  // literal is written in two parts because "\02" would be read as a single octal escape.
  std::vector<std::string> lines = {
      "",
      " ",
      "\t1",
      "1",
      "-1",
      "+1",
      "+-1",
      "-+1",
      "--1",
      "-",
      "+",
      ".",
      "-.",
      ".5",
      "-.5",
      "5.",
      "5.e3",
      "5.5.5",
      "1e",
      "1e+",
      "1e-",
      "1E5",
      "1e+5,2",
      "1e-5;3",
      ".e5",
      "e5",
      "1.5e5.5",
      "0x10,2",
      "inf",
      "-nan",
      "1e400",
      "-1e400",
      "1e-400",
      "4.9e-324",
      "2.5e-320",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "0.1,0.2,0.3,0.4,0.5,0.6,0.7",
      "1 2 3 4 5 6 7 8 9 10 11",
      "1 ,2 ,3",
      "1, 2, 3",
      "1\r",
      "1,2\r",
      "1,\r2",
      "1 \v,\f2",
      "1,,2",
      "1;;;2",
      "00000000000000000001.5000000000000000000000001",
      "3.14159265358979323846264338327950288419716939937510582097494459",
      "123456789012345678901234567890e-20",
      "0.000000000000000000000000000001e30",
      "1e0000000000000000000000000000005",
      "1e-99999999999999999999",
      "1e99999999999999999999",
      "9007199254740993",
      "-0",
      "-0.0e5,1",
      std::string("1\0"
                  "2",
                  3),
      "1a2b3c4d5e6",
      "1x-2x+3x.5x5.x-.5e-1",
  };
  // Random joint-like lines in several notations.
  std::mt19937_64 rng(54);
  std::uniform_real_distribution<double> angle(-7.0, 7.0);
  const char* formats[] = {"%.17g", "%.6f", "%e", "%.3E", "%a"};
  for (int n = 0; n < 2000; ++n) {
    std::string line;
    for (int j = 0; j < 6; ++j) {
      char buf[64];
      std::snprintf(buf, sizeof buf, formats[(n + j) % 5], angle(rng));
      if (j > 0) line += (n % 3 == 0) ? " ," : ",";
      line += buf;
    }
    lines.push_back(line);
  }
  for (const auto& line : lines) {
    double got[6] = {};
    // The line is passed by its two ends, so a zero byte inside it is an ordinary character and no
    // terminator is needed.
    kesh::robot_service::parseTrackLine(line.data(), line.data() + line.size(), got);
    const std::array<double, 6> want = reference(line);
    // Comparing bytes is stricter than comparing numbers: it tells -0 from 0, which == treats as
    // equal, and it notices a difference in the last bit.
    EXPECT_EQ(std::memcmp(got, want.data(), sizeof got), 0)
        << "\"" << line << "\": " << got[0] << " " << got[1] << " " << got[2] << " vs " << want[0]
        << " " << want[1] << " " << want[2];
  }
}

// ---- start, clear ----------------------------------------------------------------

TEST_F(ServiceOffline, StartSendsGroupsOfTenThenPollsAndMoves) {
  std::vector<ns::wayPoint_S> track;
  for (int i = 0; i < 25; ++i) track.push_back(joints(i, 0.125));
  // The track arrives in parts of 12 and 13, yet the start sends 10, 10 and 5. The groups follow
  // the whole track and not the appends that built it.
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(
                std::vector<ns::wayPoint_S>(track.begin(), track.begin() + 12)),
            0);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(
                std::vector<ns::wayPoint_S>(track.begin() + 12, track.end())),
            0);
  // Two scripted refusals are followed by the standing true, so three polls are made. The printed
  // line belongs to a false answer, and hence appears twice.
  sim.script(kValid, {{{"result", false}}, {{"result", false}}});

  testing::internal::CaptureStdout();
  EXPECT_EQ(service->robotServiceOfflineTrackMoveStartup(false), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()),
            "pathBufferValid \npathBufferValid \n");
  const Strings expected = {kAlloc, kAppend, kAppend, kAppend, kEval,
                            kValid, kValid,  kValid,  kMove};
  EXPECT_EQ(methods(), expected);
  // The size is sent before the waypoints and has to equal their total. Both sides are compared as
  // parsed JSON, so the order of keys plays no part.
  EXPECT_EQ(params(kAlloc)[0], json::parse(R"({"name":"rec","size":25,"type":2})"));
  auto appends = params(kAppend);
  EXPECT_EQ(appends[0]["waypoints"].size(), 10u);
  EXPECT_EQ(appends[1]["waypoints"].size(), 10u);
  EXPECT_EQ(appends[2]["waypoints"].size(), 5u);
  EXPECT_EQ(params(kEval)[0], json::parse(R"({"a":[],"name":"rec","t":0.005,"v":[]})"));
  EXPECT_EQ(params(kValid)[0], json::parse(R"({"name":"rec"})"));
  EXPECT_EQ(params(kMove)[0], json::parse(R"({"name":"rec"})"));
  const auto first = appended();
  ASSERT_EQ(first.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(first[i], Joints(track[i].jointAngles, track[i].jointAngles + 6)) << i;
  }

  // The track is kept: a second start plays it again.
  EXPECT_EQ(startAndCollect(), first);
  EXPECT_EQ(methods(), (Strings{kAlloc, kAppend, kAppend, kAppend, kEval, kValid, kMove}));
}

TEST_F(ServiceOffline, StartOfEmptyTrack) {
  // The vector type is spelled out because bare braces could also stand for a null path.
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend(std::vector<ns::wayPoint_S>{}), 0);
  EXPECT_TRUE(startAndCollect().empty());
  // There is no group to append, but the other steps still run: a buffer of size 0 is allocated,
  // evaluated, polled and played, and the start answers as the controller does.
  EXPECT_EQ(methods(), (Strings{kAlloc, kEval, kValid, kMove}));
  EXPECT_EQ(allocatedSize(), 0);
}

// Polling is bounded: the start gives up with 10001 and releases the track.
TEST_F(ServiceOffline, StartGivesUpAfterPollLimit) {
  LimitsOverride limits({3});
  service->robotServiceOfflineTrackWaypointAppend({joints(1)});
  // The delay stretches the three polls to at least 150 ms, time in which the second thread can
  // run into the held lock.
  sim.setAction(kValid, {{"result", false}, {"delay_ms", 50}});

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto start = std::async(std::launch::async,
                          [&] { return service->robotServiceOfflineTrackMoveStartup(true); });
  // Waiting for the fourth request places the append after the start has taken the lock. Launched
  // earlier, it might get in first and the start would send two waypoints.
  ASSERT_TRUE(sim.waitRequests(4));  // allocation, append, evaluation, a poll: the lock is held
  auto append = std::async(std::launch::async, [&] {
    return service->robotServiceOfflineTrackWaypointAppend({joints(2)});
  });
  EXPECT_EQ(start.get(), 10001);
  // An append still blocked after ten seconds means that the lock was not given back; the
  // assertion reports this.
  ASSERT_EQ(append.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(append.get(), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()),
            "pathBufferValid \npathBufferValid \npathBufferValid \n");
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()),
            "offline track: path buffer \"rec\" not valid after 3 polls\n");
  // The three polls are the last requests: a buffer that never became valid is not played.
  EXPECT_EQ(methods(), (Strings{kAlloc, kAppend, kEval, kValid, kValid, kValid}));

  // The append went to the track once the start gave up.
  sim.setAction(kValid, {{"result", true}});
  // Giving up keeps the track. Both waypoints are sent in the order appended, although the second
  // was added while the first start was running.
  EXPECT_EQ(startAndCollect(), (std::vector<Joints>{Joints(6, 1), Joints(6, 2)}));
}

// A failing request ends the start with the mapped code and releases the
// track lock (the next append would wait for good otherwise).
TEST_F(ServiceOffline, StartFailureMapsAndReleases) {
  service->robotServiceOfflineTrackWaypointAppend({joints(1)});
  sim.setAction(kEval, {{"error", {{"code", -32000}, {"message", "eval failed"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceOfflineTrackMoveStartup(true), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  // The failed evaluation is the last request, so neither a poll nor the move follows, and the
  // buffer stays allocated in the controller.
  EXPECT_EQ(methods(), (Strings{kAlloc, kAppend, kEval}));
  auto append = std::async(std::launch::async, [&] {
    return service->robotServiceOfflineTrackWaypointAppend({joints(2)});
  });
  ASSERT_EQ(append.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(append.get(), 0);
}

TEST_F(ServiceOffline, ClearEmptiesTrackEvenWhenFreeFails) {
  service->robotServiceOfflineTrackWaypointAppend({joints(1), joints(2)});
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointClear(), 0);
  EXPECT_EQ(params(kFree), (std::vector<json>{json::parse(R"({"name":"rec"})")}));
  // The returned list is not needed; the start is made only to learn the allocated size, the one
  // way the tests see how long the track is.
  startAndCollect();
  EXPECT_EQ(allocatedSize(), 0);

  service->robotServiceOfflineTrackWaypointAppend({joints(3)});
  sim.setAction(kFree, {{"error", {{"code", -32000}, {"message", "no such buffer"}}}});
  testing::internal::CaptureStderr();
  // The error of the release is returned to the caller, but the local track is emptied all the
  // same. A caller who sees 10008 therefore must not count on the old waypoints still being there.
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointClear(), 10008);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no such buffer"), std::string::npos);
  EXPECT_TRUE(startAndCollect().empty());
  EXPECT_EQ(allocatedSize(), 0);
}

// The stop stops whatever moves and answers 0 whatever that answered.
TEST_F(ServiceOffline, StopAnswersZero) {
  const std::string kStatus = "RuntimeMachine.getStatus";
  const std::string kStopJoint = kMc + "stopJoint";
  sim.setAction(kStatus, {{"result", "Stopped"}});
  // The 5 is dropped and the call answers 0. The status is asked for first, and with the program
  // stopped the stop goes to the joints.
  sim.setAction(kStopJoint, {{"result", 5}});
  EXPECT_EQ(service->robotServiceOfflineTrackMoveStop(), 0);
  EXPECT_EQ(methods(), (Strings{kStatus, kStopJoint}));

  sim.command({{"cmd", "clear"}});
  sim.setAction(kStopJoint, {{"error", {{"code", -32000}, {"message", "stop failed"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceOfflineTrackMoveStop(), 0);
  // A failed stop is visible only as this line on the error stream, as the return value does not
  // tell it from a successful one.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(methods(), (Strings{kStatus, kStopJoint}));
}

// ---- position streaming ------------------------------------------------------------

TEST_F(ServiceOffline, StreamOnePosition) {
  // The cast is needed because the call also exists for a list. A null pointer is turned down with
  // -1 before anything is sent.
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(static_cast<double*>(nullptr)), -1);
  EXPECT_TRUE(sim.requests().empty());
  double q[6] = {0.1, -0.2, 0.3, 1.5, 0.0, -3.0};
  sim.setAction(kServo, {{"result", 7}});
  // A controller result is returned as it is, here 7, while a remote error is mapped, here to
  // 10008. The speed values and times in the request are fixed and do not depend on the caller.
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(q), 7);
  EXPECT_EQ(params(kServo)[0], json::parse(R"({"a":0.2,"gain":0.0,"lookahead_time":0.0,)"
                                           R"("q":[0.1,-0.2,0.3,1.5,0.0,-3.0],"t":0.0,"v":0.2})"));
  sim.setAction(kServo, {{"error", {{"code", -32000}, {"message", "servo"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(q), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
}

TEST_F(ServiceOffline, StreamListFollowsModeAndResults) {
  const std::vector<ns::wayPoint_S> three = {joints(1), joints(2), joints(3)};
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(std::vector<ns::wayPoint_S>{}), 0);
  EXPECT_TRUE(sim.requests().empty());

  // The mode is on after construction: every waypoint goes.
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(three), 0);
  EXPECT_EQ(params(kServo).size(), 3u);

  // Off: the first waypoint still goes, then the notice.
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(service->robotServiceLeaveTcp2CanbusMode(), 0);
  testing::internal::CaptureStdout();
  // The mode is looked at after a waypoint has been sent, not before. With the mode off a list of
  // three therefore still moves the robot to the first position, and the call answers 0.
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(three), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()), "Leave Tcp2Canbus Mode!\n");
  ASSERT_EQ(params(kServo).size(), 1u);
  EXPECT_EQ(params(kServo)[0]["q"], json(Joints(6, 1)));

  // A result other than 0 stops the list at once.
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(service->robotServiceEnterTcp2CanbusMode(), 0);
  // The second waypoint answers 4, which ends the list and becomes the return value. The third is
  // not sent, so the robot stays with the last position it was given.
  sim.script(kServo, {{{"result", 0}}, {{"result", 4}}});
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(three), 4);
  EXPECT_EQ(params(kServo).size(), 2u);

  sim.command({{"cmd", "clear"}});
  sim.setAction(kServo, {{"error", {{"code", -32000}, {"message", "servo"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(three), 10008);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(params(kServo).size(), 1u);
}

// Leaving the mode from another thread ends a running stream after the
// waypoint being sent.
TEST_F(ServiceOffline, StreamLeftFromAnotherThread) {
  sim.script(kServo, {{{"result", 0}, {"delay_ms", 400}}});  // within the 1 s request timeout
  testing::internal::CaptureStdout();
  auto stream = std::async(std::launch::async, [&] {
    return service->robotServiceSetRobotPosData2Canbus(
        std::vector<ns::wayPoint_S>{joints(1), joints(2), joints(3)});
  });
  // Leaving the mode has to happen while the first waypoint is still unanswered. The request is
  // recorded on arrival, and the 400 ms delay leaves time for the call below before the stream
  // looks at the mode again.
  ASSERT_TRUE(sim.waitRequests(1));
  EXPECT_EQ(service->robotServiceLeaveTcp2CanbusMode(), 0);
  EXPECT_EQ(stream.get(), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()), "Leave Tcp2Canbus Mode!\n");
  EXPECT_EQ(params(kServo).size(), 1u);
}

// ---- placeholders ----------------------------------------------------------------

TEST_F(ServiceOffline, PlaceholdersAnswerWithoutRequest) {
  std::vector<int> results = {3, 1, 4};
  testing::internal::CaptureStdout();
  // The argument is meant for results, but the placeholder leaves it alone, as the comparison at
  // the end shows. A caller has to go by the code 30000.
  EXPECT_EQ(service->getDynIdentifyResultsService(results), 30000);
  EXPECT_EQ(service->startupOfflineExcitTrajService(
                "/nonexistent", static_cast<ns::Robot_Dyn_identify_traj>(9), 5, true),
            30000);
  const double values[2] = {1.0, 2.0};
  EXPECT_EQ(service->robotSetReducePara(0.5, values, 2), 0);
  // A null array with a negative count is accepted too, since the call answers 0 without using its
  // arguments.
  EXPECT_EQ(service->robotSetReducePara(0.5, nullptr, -1), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStdout()),
            "getDynIdentifyResultsService接口尚未实现！\n"
            "startupOfflineExcitTrajService接口尚未实现！\n");
  EXPECT_EQ(results, (std::vector<int>{3, 1, 4}));
  EXPECT_TRUE(sim.requests().empty());
}

// ---- not logged in -------------------------------------------------------------

class ServiceOfflineNoLogin : public zudiro_test::ServiceSim {};

TEST_F(ServiceOfflineNoLogin, RemoteOperationsAnswer10004) {
  double q[6] = {};
  // Appending works without a login because the track is kept in the service. Only the calls that
  // need the controller answer 10004.
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointAppend({joints(1)}), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceOfflineTrackMoveStartup(true), 10004);
  EXPECT_EQ(service->robotServiceOfflineTrackWaypointClear(), 10004);
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus(q), 10004);
  EXPECT_EQ(service->robotServiceSetRobotPosData2Canbus({joints(1), joints(2)}), 10004);
  EXPECT_EQ(service->robotServiceOfflineTrackMoveStop(), 0);
  // One line for each of the five calls that reach for the connection. The list of two waypoints
  // adds just one, as it ends on its first failure, and the stop logs its failure although it
  // answers 0.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 5);
  EXPECT_TRUE(sim.requests().empty());
}

}  // namespace

}  // namespace test_service_offline
