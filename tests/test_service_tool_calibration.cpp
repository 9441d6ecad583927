// The robot service's tool calibration through the controller's Math
// interface, against the simulator.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_tool_calibration {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::allBytes;
using zudiro_test::serviceLines;
using Strings = std::vector<std::string>;
using Points = std::vector<ns::wayPoint_S>;

// These names serve twice: they select which simulator answer to set, and they are compared with
// the recorded requests.
const std::string kToRpy = "Math.quaternionToRpy";
const std::string kIdentify = "Math.tcpOffsetIdentify";
const std::string kToQuat = "Math.rpyToQuaternion";

// The three coordinates differ, so a swapped axis shows up: point(1) gives 1.0, 1.5, 1.25. Varying
// w marks which waypoint an orientation was taken from.
ns::wayPoint_S point(double x, double w = 1.0) {
  ns::wayPoint_S wp{};
  wp.position = ns::Pos{x, x + 0.5, x + 0.25};
  wp.orientation = ns::Ori{w, 0.125, 0.25, 0.5};
  return wp;
}

// Fills the tool with a byte pattern, so that allBytes can later prove that a refused or failed
// call left it unwritten.
ns::ToolInEndDesc sentinelTool() {
  ns::ToolInEndDesc tool;
  std::memset(&tool, 0xAB, sizeof tool);
  return tool;
}

// Sets up a logged-in service whose simulator answers all three Math calls. A calibration converts
// each orientation it uses to rpy, sends one identification request with the combined poses, then
// converts the rpy part of the answer back to a quaternion for the tool.
class ServiceToolCalibration : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    sim.setAction(kToRpy, {{"result", {0.1, 0.2, 0.3}}});
    // The first element holds position and rpy, the second is the code that the service call
    // returns.
    sim.setAction(kIdentify, {{"result", {{0.01, 0.02, 0.03, 0.4, 0.5, 0.6}, 0}}});
    sim.setAction(kToQuat, {{"result", {0.5, -0.5, 0.5, -0.5}}});
  }

  // The poses of the identification request.
  json poses() {
    // Anything but exactly one identification request yields a null json, so a comparison fails
    // instead of indexing a missing entry.
    auto p = params(kIdentify);
    return p.size() == 1 ? p[0]["poses"] : json();
  }

  // The tool of the identification answer above.
  static void expectIdentifiedTool(const ns::ToolInEndDesc& tool) {
    EXPECT_EQ(tool.position.x, 0.01);
    EXPECT_EQ(tool.position.y, 0.02);
    EXPECT_EQ(tool.position.z, 0.03);
    // The quaternion comes from the rpyToQuaternion answer, w first, and not from the rpy values
    // 0.4, 0.5, 0.6.
    EXPECT_EQ(tool.orientation.w, 0.5);
    EXPECT_EQ(tool.orientation.x, -0.5);
    EXPECT_EQ(tool.orientation.y, 0.5);
    EXPECT_EQ(tool.orientation.z, -0.5);
  }
};

// Empty input is still sent. The overload with two lists pads the poses to 6 slots, the one with a
// single list to 24.
TEST_F(ServiceToolCalibration, NoPointsSendsEmptySlots) {
  auto tool = sentinelTool();
  EXPECT_EQ(service->robotServiceToolCalibration({}, {}, ns::ToolOriCalibrateMathodDefault, tool),
            0);
  EXPECT_EQ(methods(), (Strings{kIdentify, kToQuat}));
  EXPECT_EQ(poses(), json(std::vector<json>(6, json::array())));
  EXPECT_EQ(params(kToQuat)[0], json::parse(R"({"rpy":[0.4,0.5,0.6]})"));
  expectIdentifiedTool(tool);

  // Drops the recorded requests, because poses() needs to find a single identification request.
  sim.command({{"cmd", "clear"}});
  tool = sentinelTool();
  EXPECT_EQ(service->robotServiceToolCalibration(Points{}, 'x', tool), 0);
  EXPECT_EQ(poses(), json(std::vector<json>(24, json::array())));
  expectIdentifiedTool(tool);
}

// With five positions and two orientations only the first two positions are sent. The coordinates
// 9 and 8 of the orientation points must not appear in the poses.
TEST_F(ServiceToolCalibration, TwoListsUseOrientationCount) {
  const Points positions = {point(1), point(2), point(3), point(4), point(5)};
  const Points orientations = {point(9, 0.75), point(8, -0.75)};
  // Scripted answers are used in call order. The second has a fourth number, 9.0, which is
  // ignored: its pose ends in -1.0, -2.0, -3.0.
  sim.script(kToRpy, {{{"result", {0.1, 0.2, 0.3}}}, {{"result", {-1.0, -2.0, -3.0, 9.0}}}});
  auto tool = sentinelTool();
  EXPECT_EQ(service->robotServiceToolCalibration(positions, orientations,
                                                 ns::ToolOriCalibrateMathodDefault, tool),
            0);
  EXPECT_EQ(methods(), (Strings{kToRpy, kToRpy, kIdentify, kToQuat}));
  const auto toRpy = params(kToRpy);
  EXPECT_EQ(toRpy[0], json::parse(R"({"quant":[0.75,0.125,0.25,0.5]})"));
  EXPECT_EQ(toRpy[1], json::parse(R"({"quant":[-0.75,0.125,0.25,0.5]})"));
  EXPECT_EQ(poses(), json::parse(R"([[1.0,1.5,1.25,0.1,0.2,0.3],[2.0,2.5,2.25,-1.0,-2.0,-3.0],
                                      [],[],[],[]])"));
  expectIdentifiedTool(tool);

  // The method value changes nothing.
  const auto first = sim.requests();
  sim.command({{"cmd", "clear"}});
  sim.script(kToRpy, {{{"result", {0.1, 0.2, 0.3}}}, {{"result", {-1.0, -2.0, -3.0, 9.0}}}});
  EXPECT_EQ(
      service->robotServiceToolCalibration(
          positions, orientations, static_cast<ns::ToolKinematicsOriCalibrateMathod>(77), tool),
      0);
  const auto second = sim.requests();
  // Stops the test on differing counts, since the loop indexes both lists by the same i.
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(second[i]["json"]["params"], first[i]["json"]["params"]) << i;
  }
}

// Orientations come from the global waypoints, positions from the points.
TEST_F(ServiceToolCalibration, OneListTakesGlobalOrientations) {
  // Here the number of points decides, so the third global waypoint stays unused. The 7s and the
  // points' own w of 0.9 must not reach the requests.
  service->robotServiceAddGlobalWayPoint(point(7, 0.25));
  service->robotServiceAddGlobalWayPoint(point(7, -0.25));
  service->robotServiceAddGlobalWayPoint(point(7, 0.0));
  auto tool = sentinelTool();
  EXPECT_EQ(service->robotServiceToolCalibration(Points{point(1, 0.9), point(2, 0.9)}, 0, tool), 0);
  const auto toRpy = params(kToRpy);
  ASSERT_EQ(toRpy.size(), 2u);
  EXPECT_EQ(toRpy[0]["quant"], json::parse("[0.25,0.125,0.25,0.5]"));
  EXPECT_EQ(toRpy[1]["quant"], json::parse("[-0.25,0.125,0.25,0.5]"));
  const json sent = poses();
  ASSERT_EQ(sent.size(), 24u);
  EXPECT_EQ(sent[0], json::parse("[1.0,1.5,1.25,0.1,0.2,0.3]"));
  EXPECT_EQ(sent[1], json::parse("[2.0,2.5,2.25,0.1,0.2,0.3]"));
  for (std::size_t i = 2; i < 24; ++i) EXPECT_EQ(sent[i], json::array()) << i;
  expectIdentifiedTool(tool);
}

// The limits are 6 points for two lists and 24 for one. There must also be at least as many
// positions as orientations, or as many global waypoints as points.
TEST_F(ServiceToolCalibration, TooManyOrTooFewPointsRefusedWithoutRequest) {
  auto tool = sentinelTool();
  const Points seven(7, point(1));
  EXPECT_EQ(
      service->robotServiceToolCalibration(seven, seven, ns::ToolOriCalibrateMathodDefault, tool),
      10002);
  EXPECT_EQ(service->robotServiceToolCalibration(Points(2, point(1)), Points(3, point(1)),
                                                 ns::ToolOriCalibrateMathodDefault, tool),
            10002);
  EXPECT_EQ(service->robotServiceToolCalibration(Points(25, point(1)), 0, tool), 10002);
  // Even with 24 global waypoints stored, 25 points are refused.
  for (int i = 0; i < 24; ++i) service->robotServiceAddGlobalWayPoint(point(i));
  EXPECT_EQ(service->robotServiceToolCalibration(Points(25, point(1)), 0, tool), 10002);
  // Leaves one global waypoint for two points, a shortage well below the size limit.
  service->robotServiceClearGlobalWayPointVector();
  service->robotServiceAddGlobalWayPoint(point(1));
  EXPECT_EQ(service->robotServiceToolCalibration(Points(2, point(1)), 0, tool), 10002);
  EXPECT_TRUE(sim.requests().empty());
  EXPECT_TRUE(allBytes(tool, 0xAB));
}

// A nonzero identification code does not stop the call: the quaternion is still fetched and the
// tool filled in before 5 is returned.
TEST_F(ServiceToolCalibration, IdentificationCodeReturnedWithTool) {
  sim.setAction(kIdentify, {{"result", {{0.01, 0.02, 0.03, 0.4, 0.5, 0.6}, 5}}});
  auto tool = sentinelTool();
  EXPECT_EQ(service->robotServiceToolCalibration({point(1)}, {point(1)},
                                                 ns::ToolOriCalibrateMathodDefault, tool),
            5);
  expectIdentifiedTool(tool);
}

// Short answers give 10010 and leave the tool unwritten from there; a failed
// last request leaves the position written.
TEST_F(ServiceToolCalibration, ShortAnswersAndFailures) {
  // Each row spoils the answer of one method, while the others keep the fixture's answers. The
  // expected requests end with the spoiled method, as nothing is sent after a failure.
  struct Row {
    std::string method;
    json action;
    int code;
    bool positionWritten;
    Strings requests;
  };
  // An error reply gives 10008, unlike a reply with too few numbers, which gives 10010.
  const json error = {{"error", {{"code", -32000}, {"message", "math"}}}};
  const std::vector<Row> rows = {
      {kToRpy, {{"result", {0.1, 0.2}}}, 10010, false, {kToRpy}},
      {kIdentify,
       {{"result", {{0.01, 0.02, 0.03, 0.4, 0.5}, 0}}},
       10010,
       false,
       {kToRpy, kIdentify}},
      {kToQuat, {{"result", {0.5, -0.5, 0.5}}}, 10010, true, {kToRpy, kIdentify, kToQuat}},
      {kToQuat, error, 10008, true, {kToRpy, kIdentify, kToQuat}},
      {kIdentify, error, 10008, false, {kToRpy, kIdentify}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method + " " + row.action.dump());
    sim.command({{"cmd", "clear"}});
    sim.script(row.method, json::array({row.action}));
    auto tool = sentinelTool();
    // Capture starts just before the call, so the one expected service line belongs to this row
    // alone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(service->robotServiceToolCalibration({point(1)}, {point(1)},
                                                   ns::ToolOriCalibrateMathodDefault, tool),
              row.code);
    EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(methods(), row.requests);
    if (row.positionWritten) {
      EXPECT_EQ(tool.position.x, 0.01);
      EXPECT_EQ(tool.position.z, 0.03);
    } else {
      EXPECT_TRUE(allBytes(tool.position, 0xAB));
    }
    // Holds for every row, because the orientation is written only from a complete rpyToQuaternion
    // answer.
    EXPECT_TRUE(allBytes(tool.orientation, 0xAB));
  }
}

class ServiceToolCalibrationNoLogin : public zudiro_test::ServiceSim {};

// Without a login even empty lists, which otherwise succeed, are refused. Both overloads run under
// one capture, hence two service lines.
TEST_F(ServiceToolCalibrationNoLogin, NotConnectedAnswers10004) {
  ns::ToolInEndDesc tool = sentinelTool();
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceToolCalibration({}, {}, ns::ToolOriCalibrateMathodDefault, tool),
            10004);
  EXPECT_EQ(service->robotServiceToolCalibration(Points{}, 0, tool), 10004);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 2);
  EXPECT_TRUE(allBytes(tool, 0xAB));
}

}  // namespace

}  // namespace test_service_tool_calibration
