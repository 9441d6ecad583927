// The robot service's tool parameters (with the confirming status polls),
// tool IO and supply, online modes and board firmware, against the simulator.

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_impl.h"
#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

// Reads the tool caches, which have no getter of their own here. Outside the
// file's namespace: the service names it as a friend.
struct ServiceToolTestPeer {
  // Returns a copy, so a test can keep the value and compare it after later calls have changed the
  // cache.
  static vorn_robot_namespace::ToolInEndDesc kinematics(const ServiceInterface& s) {
    return s.impl_->toolKinematicsCache;
  }
  static vorn_robot_namespace::ToolDynamicsParam dynamics(const ServiceInterface& s) {
    return s.impl_->toolDynamicsCache;
  }
};

namespace test_service_tool {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::serviceLines;
using zudiro_test::serviceOutput;
using Strings = std::vector<std::string>;

const char* const kStatus = "RuntimeMachine.getExecutionStatus";
const char* const kTcpOffset = "rob1.RobotConfig.setTcpOffset";
const char* const kInertial = "rob1.RobotConfig.setToolInertial";
const char* const kFirmware = "rob1.RobotConfig.firmwareUpdate";

std::string io(const std::string& method) { return "rob1.IoControl." + method; }

// The service answers this error with 10008 and prints one line, such as "setTcpOffset--32000:
// refused".
json serverError() { return {{"error", {{"code", -32000}, {"message", "refused"}}}}; }

// The orientation is a quaternion with the real part first: Ori{1, 0, 0, 0} means no rotation and
// gives three zero angles in the offset.
ns::ToolInEndDesc makeTool(double x, double y, double z, const ns::Ori& ori) {
  ns::ToolInEndDesc tool{};
  tool.position = ns::Pos{x, y, z};
  tool.orientation = ori;
  return tool;
}

// Compares bits and not numbers, so 0.0 and -0.0 differ. The cache has to hold exactly what the
// caller passed, not a value converted to angles and back.
bool sameTool(const ns::ToolInEndDesc& a, const ns::ToolInEndDesc& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameLoad(const ns::ToolDynamicsParam& a, const ns::ToolDynamicsParam& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class ServiceTool : public zudiro_test::LoggedInService {
 protected:
  // The answer stays in force for later calls until it is replaced. Answers queued with sim.script
  // are used up first.
  void answer(const std::string& method, const json& result) {
    sim.setAction(method, {{"result", result}});
  }
  // Empties the request record so that counts and params(...).at(0) refer to the next call. The
  // configured answers survive it.
  void forget() { sim.command({{"cmd", "clear"}}); }
};

// ---- tool kinematics -----------------------------------------------------------------

TEST_F(ServiceTool, KinematicsConfirmedByTheStatus) {
  answer(kStatus, json::array({"setTcpOffset", "FINISHED"}));
  answer(kTcpOffset, 5);  // not looked at
  const ns::ToolInEndDesc plain = makeTool(0.1, -0.2, 0.3, ns::Ori{1, 0, 0, 0});
  EXPECT_EQ(service->robotServiceSetToolKinematicsParam(plain), 0);
  EXPECT_EQ(methods(), (Strings{kTcpOffset, kStatus}));  // one poll
  // The offset is the position followed by the three angles, in one array of six.
  EXPECT_EQ(params(kTcpOffset).at(0), (json{{"offset", {0.1, -0.2, 0.3, 0.0, 0.0, 0.0}}}));
  EXPECT_TRUE(sameTool(ServiceToolTestPeer::kinematics(*service), plain));

  // A rotated tool sends the single-precision angles of quaternionToRPY.
  ns::Ori ori{};
  // The expected angles are made with the service's own conversions. Writing 0.3 directly would
  // fail, because the value sent is the rounded one.
  ServiceInterface::RPYToQuaternion(ns::Rpy{0.3, -0.2, 1.1}, ori);
  ns::Rpy rpy{};
  ServiceInterface::quaternionToRPY(ori, rpy);
  EXPECT_NE(rpy.rx, 0.3);  // rounded: the check below tells the two apart
  // Without this, at(0) below would still find the first tool's request.
  forget();
  const ns::ToolInEndDesc rotated = makeTool(0, 0, 0.25, ori);
  EXPECT_EQ(service->robotServiceSetToolKinematicsParam(rotated), 0);
  EXPECT_EQ(params(kTcpOffset).at(0), (json{{"offset", {0.0, 0.0, 0.25, rpy.rx, rpy.ry, rpy.rz}}}));
  EXPECT_TRUE(sameTool(ServiceToolTestPeer::kinematics(*service), rotated));

  // Confirmed on the third poll.
  forget();
  // Each queued status is half right: one has the wrong command, the other the wrong state. The
  // third poll finds the queue empty and gets the FINISHED answer configured at the top.
  sim.script(kStatus, json::array({{{"result", {"moveJoint", "FINISHED"}}},
                                   {{"result", {"setTcpOffset", "RUNNING"}}}}));
  EXPECT_EQ(service->robotServiceSetToolKinematicsParam(plain), 0);
  EXPECT_EQ(count(kStatus), 3);
}

// Polling gives up after seven tries and answers -1. The tool is cached all the same, because the
// controller did accept the offset.
TEST_F(ServiceTool, KinematicsNeverConfirmed) {
  answer(kTcpOffset, 0);
  const ns::ToolInEndDesc tool = makeTool(1, 2, 3, ns::Ori{0, 1, 0, 0});
  // Each pair misses by one detail or more. The cut-off name and the trailing blank show that both
  // strings must match in full, not just by prefix.
  const json misses[] = {{"setTcpOffset", "RUNNING"},
                         {"moveLine", "FINISHED"},
                         {"setTcpOffse", "FINISHED"},
                         {"setTcpOffset", "FINISHED "},
                         {"", ""}};
  for (const auto& miss : misses) {
    forget();
    answer(kStatus, miss);
    // A steady clock is needed, since a system clock set during the test could falsify the
    // difference.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(service->robotServiceSetToolKinematicsParam(tool), -1) << miss;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(count(kStatus), 7) << miss;
    // Only the lower bound is checked: 7 times 5 ms is 35 ms, while the upper end depends on the
    // load of the machine.
    EXPECT_GE(took, std::chrono::milliseconds(35)) << miss;  // seven 5 ms pauses
    EXPECT_TRUE(sameTool(ServiceToolTestPeer::kinematics(*service), tool)) << miss;
  }
}

TEST_F(ServiceTool, KinematicsFailures) {
  answer(kStatus, json::array({"setTcpOffset", "FINISHED"}));
  answer(kTcpOffset, 0);
  const ns::ToolInEndDesc first = makeTool(0.5, 0, 0, ns::Ori{1, 0, 0, 0});
  const ns::ToolInEndDesc second = makeTool(0, 0.5, 0, ns::Ori{1, 0, 0, 0});
  // Puts a known tool in the cache, so the checks below can tell "kept" from "overwritten".
  ASSERT_EQ(service->robotServiceSetToolKinematicsParam(first), 0);

  // The offset refused: cache kept, no poll.
  forget();
  sim.setAction(kTcpOffset, serverError());
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetToolKinematicsParam(second), 10008);
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "setTcpOffset--32000: refused\n");
  // A refused offset ends the call at once. Polling after it could find the FINISHED left by the
  // earlier command and report success for a tool that was not set.
  EXPECT_EQ(methods(), Strings{kTcpOffset});
  EXPECT_TRUE(sameTool(ServiceToolTestPeer::kinematics(*service), first));

  // A failed poll comes after the cache changed; a malformed status fails
  // like any undecodable answer (code -1).
  struct Row {
    json action;
    int answer;
  };
  // The malformed rows are a list with one string missing and a plain string in place of a list.
  // The closing row must stay last, as no later row could reach the controller.
  const Row rows[] = {
      {serverError(), 10008},
      {{{"result", json::array({"setTcpOffset"})}}, 10004},
      {{{"result", "setTcpOffset FINISHED"}}, 10004},
      {{{"after", "close"}}, 10007},  // the poll's time-out
  };
  // Takes back the refusal configured above, which would otherwise stop each row before its first
  // poll.
  answer(kTcpOffset, 0);
  for (const auto& r : rows) {
    // Each row starts from the first tool again. Otherwise the second one, left over from the row
    // before, would satisfy the cache check without being written.
    ASSERT_EQ(service->robotServiceSetToolKinematicsParam(first), 0);
    forget();
    sim.setAction(kStatus, r.action);
    testing::internal::CaptureStderr();
    EXPECT_EQ(service->robotServiceSetToolKinematicsParam(second), r.answer) << r.action;
    EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1) << r.action;
    // One poll and not seven: a failed request ends the polling, while an unfinished status
    // continues it.
    EXPECT_EQ(count(kStatus), 1) << r.action;
    EXPECT_TRUE(sameTool(ServiceToolTestPeer::kinematics(*service), second)) << r.action;
    if (r.action.contains("after")) break;  // the connection is gone
    // The next row begins with a successful set and needs the confirming status back.
    answer(kStatus, json::array({"setTcpOffset", "FINISHED"}));
  }
}

TEST_F(ServiceTool, NoToolKinematics) {
  answer(kStatus, json::array({"setTcpOffset", "FINISHED"}));
  answer(kTcpOffset, 0);
  const ns::ToolInEndDesc tool = makeTool(0.1, 0.2, 0.3, ns::Ori{1, 0, 0, 0});
  ASSERT_EQ(service->robotServiceSetToolKinematicsParam(tool), 0);
  forget();
  answer(kTcpOffset, 3);
  // Removing the tool differs from setting one: the controller's own answer 3 is returned and no
  // status is polled.
  EXPECT_EQ(service->robotServiceSetNoneToolKinematicsParam(), 3);
  EXPECT_EQ(methods(), Strings{kTcpOffset});
  EXPECT_EQ(params(kTcpOffset).at(0), (json{{"offset", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}}}));
  // The cache still holds the last tool set, although the controller now has a zero offset.
  EXPECT_TRUE(sameTool(ServiceToolTestPeer::kinematics(*service), tool));

  sim.setAction(kTcpOffset, serverError());
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetNoneToolKinematicsParam(), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
}

// ---- tool dynamics -----------------------------------------------------------------------

TEST_F(ServiceTool, Dynamics) {
  ns::ToolDynamicsParam load{};
  // Only z is set, so the expected "com" of {0, 0, 0.1} also fixes the order of the three
  // coordinates.
  load.positionZ = 0.1;
  load.payload = 2.0;
  // Gives 0.5, 1.5 up to 5.5: six different values, so a swapped inertia component would show.
  for (int i = 0; i < 6; ++i) load.inertia.components[i] = 0.5 + i;
  answer(kInertial, 6);
  // Here the controller's answer is the result, unlike the tool kinematics with their confirming
  // poll.
  EXPECT_EQ(service->robotServiceSetToolDynamicsParam(load), 6);
  EXPECT_EQ(params(kInertial), (std::vector<json>{{{"m", 2.0},
                                                   {"com", {0.0, 0.0, 0.1}},
                                                   {"inertial", {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}}}}));
  EXPECT_TRUE(sameLoad(ServiceToolTestPeer::dynamics(*service), load));

  // No load: zeros sent, the cache keeps the load.
  forget();
  answer(kInertial, 0);
  EXPECT_EQ(service->robotServiceSetNoneToolDynamicsParam(), 0);
  EXPECT_EQ(params(kInertial), (std::vector<json>{{{"m", 0.0},
                                                   {"com", {0.0, 0.0, 0.0}},
                                                   {"inertial", std::vector<double>(6, 0.0)}}}));
  EXPECT_TRUE(sameLoad(ServiceToolTestPeer::dynamics(*service), load));

  // A refused load is cached all the same.
  ns::ToolDynamicsParam heavier = load;
  heavier.payload = 7.5;
  // The refusal covers both calls below. The load is cached before its request, so the refused one
  // is kept, and the failed "no load" call leaves it there.
  sim.setAction(kInertial, serverError());
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetToolDynamicsParam(heavier), 10008);
  EXPECT_EQ(service->robotServiceSetNoneToolDynamicsParam(), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 2);
  EXPECT_TRUE(sameLoad(ServiceToolTestPeer::dynamics(*service), heavier));
}

// ---- tool IO -------------------------------------------------------------------------------

TEST_F(ServiceTool, DigitalOutputsAndDirections) {
  answer(io("setToolDigitalOutput"), 7);
  const ns::ToolDigitalIOAddr p2 = ns::TOOL_DIGITAL_IO_2;
  // Status 0 switches the output on and any other value tried here (1 and 5) sends false, so the
  // number is inverted on its way to the controller.
  EXPECT_EQ(service->robotServiceSetToolDOStatus(p2, static_cast<ns::IO_STATUS>(0)), 7);
  EXPECT_EQ(service->robotServiceSetToolDOStatus(p2, static_cast<ns::IO_STATUS>(1)), 7);
  EXPECT_EQ(service->robotServiceSetToolDOStatus(p2, static_cast<ns::IO_STATUS>(5)), 7);
  // Only the two full names select their own output, 3 and 1. Short, foreign, empty and lower-case
  // names fall back to output 0 and are still sent, so a misspelt name switches a real output.
  for (const char* name : {"T_DI/O_03", "T_DI/O_01", "TOOL_3", "", "T_DI/O_3", "t_di/o_02"}) {
    EXPECT_EQ(service->robotServiceSetToolDOStatus(std::string(name), ns::IO_STATUS_VALID), 7)
        << name;
  }
  // Three entries by point come first, then six by name, in the order of the calls.
  const std::vector<json> expected = {
      {{"index", 2}, {"value", true}},  {{"index", 2}, {"value", false}},
      {{"index", 2}, {"value", false}}, {{"index", 3}, {"value", true}},
      {{"index", 1}, {"value", true}},  {{"index", 0}, {"value", true}},
      {{"index", 0}, {"value", true}},  {{"index", 0}, {"value", true}},
      {{"index", 0}, {"value", true}},
  };
  EXPECT_EQ(params(io("setToolDigitalOutput")), expected);

  // Directions answer 0 whatever the controller says.
  answer(io("setToolIoInput"), 9);
  // Direction 0 means input; 1 and 7 are both sent as output. The controller's 9 does not reach
  // the caller.
  for (int d : {0, 1, 7}) {
    EXPECT_EQ(service->robotServiceSetToolDigitalIOType(ns::TOOL_DIGITAL_IO_1,
                                                        static_cast<ns::ToolIOType>(d)),
              0);
  }
  EXPECT_EQ(params(io("setToolIoInput")), (std::vector<json>{{{"index", 1}, {"input", true}},
                                                             {{"index", 1}, {"input", false}},
                                                             {{"index", 1}, {"input", false}}}));

  // Failures are mapped and printed, by name through the operation by point.
  sim.setAction(io("setToolDigitalOutput"), serverError());
  sim.setAction(io("setToolIoInput"), serverError());
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetToolDOStatus(p2, ns::IO_STATUS_VALID), 10008);
  EXPECT_EQ(service->robotServiceSetToolDOStatus(std::string("T_DI/O_00"), ns::IO_STATUS_VALID),
            10008);
  EXPECT_EQ(service->robotServiceSetToolDigitalIOType(p2, ns::IO_IN), 10008);
  // Three failures give three lines: the call by name passes through the one by point and does not
  // print a second time.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 3);
}

// Reading accepts any name of nine characters and takes the number from the last two, so the first
// seven do not matter: "ABCDEFG01" reads input 1. This is looser than the names for setting an
// output.
TEST_F(ServiceTool, ReadByName) {
  sim.setAction(io("getToolDigitalInput"), {{"result", true}});
  struct Row {
    const char* name;
    int index;
  };
  // The number is read as far as it goes: "3x" gives 3, "xx" gives 0 and "-1" goes out as index
  // -1.
  const Row rows[] = {
      {"T_DI/O_02", 2}, {"ABCDEFG01", 1}, {"T_DI/O_xx", 0}, {"T_DI/O_3x", 3}, {"1234567-1", -1},
  };
  for (const auto& r : rows) {
    forget();
    // A start value that is neither 0.0 nor 1.0 shows whether the output was written at all.
    double value = -5;
    EXPECT_EQ(service->robotServiceGetToolIoStatus(r.name, value), 0) << r.name;
    EXPECT_EQ(value, 1.0) << r.name;
    EXPECT_EQ(params(io("getToolDigitalInput")), (std::vector<json>{{{"index", r.index}}}))
        << r.name;
  }
  sim.setAction(io("getToolDigitalInput"), {{"result", false}});
  double value = -5;
  EXPECT_EQ(service->robotServiceGetToolIoStatus("T_DI/O_00", value), 0);
  EXPECT_EQ(value, 0.0);

  // Not 9 characters: refused without a request or a printed line.
  forget();
  // The length is checked before anything is sent. The caller learns of the refusal from 10002
  // alone, and the output keeps its old value.
  testing::internal::CaptureStderr();
  for (const char* name : {"T_DI/O_2", "T_DI/O_000", ""}) {
    value = -5;
    EXPECT_EQ(service->robotServiceGetToolIoStatus(name, value), 10002) << name;
    EXPECT_EQ(value, -5) << name;
  }
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "");
  EXPECT_TRUE(sim.requests().empty());

  sim.setAction(io("getToolDigitalInput"), serverError());
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetToolIoStatus("T_DI/O_01", value), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(value, -5);
}

TEST_F(ServiceTool, DigitalListing) {
  // Each of the four points takes two requests, its direction and then its state, so the two
  // queues advance in step: point 2 gets false for the direction and true for the state.
  sim.script(
      io("isToolIoInput"),
      json::array(
          {{{"result", true}}, {{"result", true}}, {{"result", false}}, {{"result", false}}}));
  sim.script(
      io("getToolDigitalInput"),
      json::array(
          {{{"result", true}}, {{"result", false}}, {{"result", true}}, {{"result", false}}}));
  // The listing appends to the caller's vector. One marked entry is put in first to show that it
  // stays, so the new ones start at index 1.
  std::vector<ns::RobotIoDesc> list(1);
  list[0].address = 1234;
  EXPECT_EQ(service->robotServiceGetAllToolDigitalIOStatus(list), 0);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].address, 1234);
  // Type 8 stands for a point set as input and 9 for one set as output. Both kinds are read
  // through getToolDigitalInput.
  const int types[] = {8, 8, 9, 9};
  const double values[] = {1.0, 0.0, 1.0, 0.0};
  for (int p = 0; p < 4; ++p) {
    const ns::RobotIoDesc& d = list[p + 1];
    EXPECT_EQ(d.type, types[p]) << p;
    EXPECT_EQ(d.name, "T_DI/O_0" + std::to_string(p));
    EXPECT_EQ(d.address, p);
    EXPECT_EQ(d.value, values[p]) << p;
    // The comparison covers the full length of the label, so bytes after the first zero have to be
    // zero as well.
    EXPECT_EQ(std::string(d.label, sizeof d.label), std::string(sizeof d.label, '\0'));
  }
  EXPECT_EQ(methods(),
            (Strings{io("isToolIoInput"), io("getToolDigitalInput"), io("isToolIoInput"),
                     io("getToolDigitalInput"), io("isToolIoInput"), io("getToolDigitalInput"),
                     io("isToolIoInput"), io("getToolDigitalInput")}));

  // A failed state read prints, keeps 0.0 and the listing goes on.
  forget();
  answer(io("isToolIoInput"), false);
  // Only three answers are queued for four points. The last state comes from the answer set below,
  // which does not displace the queue.
  sim.script(io("getToolDigitalInput"),
             json::array({{{"result", true}}, serverError(), {{"result", true}}}));
  answer(io("getToolDigitalInput"), true);
  // Needed because the listing appends; the entries of the first part would shift the indices
  // checked below.
  list.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetAllToolDigitalIOStatus(list), 0);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1].value, 0.0);
  EXPECT_EQ(list[2].value, 1.0);

  // A failed direction ends the listing with its code.
  forget();
  // The third direction fails, so the two points already listed stay in the vector and the third
  // gets no entry. The counts of 3 and 2 show that its state was not asked for.
  sim.script(io("isToolIoInput"),
             json::array({{{"result", true}}, {{"result", false}}, serverError()}));
  list.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetAllToolDigitalIOStatus(list), 10008);
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "isToolIoInput--32000: refused\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, std::string("T_DI/O_01"));
  EXPECT_EQ(count(io("isToolIoInput")), 3);
  EXPECT_EQ(count(io("getToolDigitalInput")), 2);
}

// Two analog inputs are appended after the two entries already in the list, so the new ones are at
// 2 and 3.
TEST_F(ServiceTool, AnalogListing) {
  sim.script(io("getToolAnalogInput"), json::array({{{"result", 1.25}}, {{"result", -3.5}}}));
  std::vector<ns::RobotIoDesc> list(2);
  EXPECT_EQ(service->robotServiceGetAllToolAIStatus(list), 0);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[2].type, 10);
  EXPECT_EQ(list[2].name, std::string("T_AI_00"));
  EXPECT_EQ(list[2].address, 0);
  EXPECT_EQ(list[2].value, 1.25);
  EXPECT_EQ(list[3].type, 10);
  EXPECT_EQ(list[3].name, std::string("T_AI_01"));
  EXPECT_EQ(list[3].address, 1);
  EXPECT_EQ(list[3].value, -3.5);
  EXPECT_EQ(params(io("getToolAnalogInput")), (std::vector<json>{{{"index", 0}}, {{"index", 1}}}));

  // A failed value ends this listing with its code, keeping what was read before it. The digital
  // listing instead records 0.0 for a failed state and goes on.
  sim.script(io("getToolAnalogInput"), json::array({{{"result", 0.5}}, serverError()}));
  list.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetAllToolAIStatus(list), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, 0.5);
}

// ---- tool supply ------------------------------------------------------------------------

TEST_F(ServiceTool, Supply) {
  struct ReadRow {
    int volts;
    int type;
  };
  // The voltage is passed on as it is, while the type knows only 12 and 24: 7 volts reads as 7.0
  // but gives type 0, the same as no supply.
  for (const ReadRow r : {ReadRow{0, 0}, ReadRow{12, 1}, ReadRow{24, 2}, ReadRow{7, 0}}) {
    answer(io("getToolVoltageOutputDomain"), r.volts);
    double volts = -5;
    ns::ToolPowerType type = static_cast<ns::ToolPowerType>(-5);
    EXPECT_EQ(service->robotServiceGetToolPowerVoltageStatus(volts), 0);
    EXPECT_EQ(service->robotServiceGetToolPowerVoltageType(type), 0);
    EXPECT_EQ(volts, static_cast<double>(r.volts));
    EXPECT_EQ(type, r.type) << r.volts;
  }

  answer(io("setToolVoltageOutputDomain"), 4);
  // The reverse mapping: 1 sends 12 and 2 sends 24. The values 3 and -1 have no voltage of their
  // own and send 0, which switches the supply off.
  for (int t : {0, 1, 2, 3, -1}) {
    EXPECT_EQ(service->robotServiceSetToolPowerVoltageType(static_cast<ns::ToolPowerType>(t)), 4);
  }
  EXPECT_EQ(
      params(io("setToolVoltageOutputDomain")),
      (std::vector<json>{
          {{"domain", 0}}, {{"domain", 12}}, {{"domain", 24}}, {{"domain", 0}}, {{"domain", 0}}}));

  // Failures are mapped; the outputs keep what they held.
  sim.setAction(io("getToolVoltageOutputDomain"), serverError());
  sim.setAction(io("setToolVoltageOutputDomain"), serverError());
  // These start values differ from what a successful read of 0 volts would store, so an output
  // overwritten on failure would show.
  double volts = -5;
  ns::ToolPowerType type = ns::OUT_24V;
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetToolPowerVoltageStatus(volts), 10008);
  EXPECT_EQ(service->robotServiceGetToolPowerVoltageType(type), 10008);
  EXPECT_EQ(service->robotServiceSetToolPowerVoltageType(ns::OUT_12V), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 3);
  EXPECT_EQ(volts, -5);
  EXPECT_EQ(type, ns::OUT_24V);
}

// One call makes five requests: the supply first, then the directions of points 0 to 3. It answers
// 30000 whether they succeed or fail, so a caller cannot tell from the result that a step was
// refused.
TEST_F(ServiceTool, SupplyAndDirectionsTogether) {
  answer(io("setToolVoltageOutputDomain"), 0);
  answer(io("setToolIoInput"), 0);
  EXPECT_EQ(service->robotServiceSetToolPowerTypeAndDigitalIOType(
                ns::OUT_24V, ns::IO_IN, ns::IO_OUT, ns::IO_OUT, ns::IO_IN),
            30000);
  const auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_EQ(reqs[0]["method"], io("setToolVoltageOutputDomain"));
  EXPECT_EQ(reqs[0]["json"]["params"], (json{{"domain", 24}}));
  const bool inputs[] = {true, false, false, true};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(reqs[p + 1]["method"], io("setToolIoInput"));
    EXPECT_EQ(reqs[p + 1]["json"]["params"], (json{{"index", p}, {"input", inputs[p]}}));
  }

  // Every step runs after failures as well.
  forget();
  sim.setAction(io("setToolVoltageOutputDomain"), serverError());
  // Only the first direction is refused; the other three get the 0 configured earlier. Together
  // with the supply that makes two printed lines for five requests.
  sim.script(io("setToolIoInput"), json::array({serverError()}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetToolPowerTypeAndDigitalIOType(ns::OUT_0V, ns::IO_IN, ns::IO_IN,
                                                                  ns::IO_IN, ns::IO_IN),
            30000);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 2);
  EXPECT_EQ(sim.requests().size(), 5u);
}

// ---- online modes and firmware ------------------------------------------------------------

TEST_F(ServiceTool, OnlineModes) {
  // With 16 configurable inputs the modes are read from the static-link inputs: bit 0 is online
  // and bit 1 is master.
  answer(io("getConfigurableDigitalInputNum"), 16);
  answer(io("getStaticLinkInputNum"), 4);
  struct Row {
    unsigned mask;
    bool online, master;
  };
  // The last row sets every bit except the two that matter, so a test for "not zero" in place of a
  // mask would fail.
  for (const Row r : {Row{0x1, true, false}, Row{0x2, false, true}, Row{0x3, true, true},
                      Row{0x0, false, false}, Row{0xFFFFFFFCu, false, false}}) {
    answer(io("getStaticLinkInputs"), r.mask);
    // Both flags start as the opposite of the expected value, so a call that writes nothing is
    // noticed.
    bool online = !r.online, master = !r.master;
    EXPECT_EQ(service->robotServiceIsOnlineMode(online), 0);
    EXPECT_EQ(service->robotServiceIsOnlineMasterMode(master), 0);
    EXPECT_EQ(online, r.online) << r.mask;
    EXPECT_EQ(master, r.master) << r.mask;
  }

  // More than 16 configurable inputs: configurable bits 16 and 17.
  answer(io("getConfigurableDigitalInputNum"), 18);
  // Bit 17 set and bit 16 clear must give master without online. The static-link answer left from
  // the last row has both low bits clear, so it could not produce this result.
  answer(io("getConfigurableDigitalInputs"), 1u << 17);
  bool online = true, master = false;
  EXPECT_EQ(service->robotServiceIsOnlineMode(online), 0);
  EXPECT_EQ(service->robotServiceIsOnlineMasterMode(master), 0);
  EXPECT_FALSE(online);
  EXPECT_TRUE(master);

  // No static-link inputs: nothing read, false.
  answer(io("getConfigurableDigitalInputNum"), 16);
  answer(io("getStaticLinkInputNum"), 0);
  forget();
  // Starts as true so that the false below must have been written by the call.
  online = true;
  EXPECT_EQ(service->robotServiceIsOnlineMode(online), 0);
  EXPECT_FALSE(online);
  EXPECT_EQ(count(io("getStaticLinkInputs")), 0);
}

// Without a reply the calls still answer 0 and report false, so the failure shows only in the
// printed line, one for each call.
TEST_F(ServiceTool, OnlineModesWithASilentController) {
  sim.setAction(io("getConfigurableDigitalInputNum"), {{"no_reply", true}});
  bool online = true, master = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceIsOnlineMode(online), 0);
  EXPECT_EQ(service->robotServiceIsOnlineMasterMode(master), 0);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 2);
  EXPECT_FALSE(online);
  EXPECT_FALSE(master);
}

// Both calls send the same method. The query turns the answer into a flag, true for anything but
// 0, while the update returns the number itself.
TEST_F(ServiceTool, Firmware) {
  for (int answerValue : {0, 4}) {
    answer(kFirmware, answerValue);
    bool result = answerValue == 0;
    EXPECT_EQ(service->robotServiceGetBoardFirmwareUpdateResultService(result), 0);
    EXPECT_EQ(result, answerValue != 0);
    const unsigned char image[] = {1, 2, 3};
    EXPECT_EQ(service->robotServiceUpdateRobotBoardFirmware(ns::UPDATE_BOARD_FIRMWARE_CMD_0, image,
                                                            sizeof image),
              answerValue);
  }
  // Two rounds of two calls give four requests with equal parameters.
  EXPECT_EQ(params(kFirmware), std::vector<json>(4, json{{"fw", ""}}));

  sim.setAction(kFirmware, serverError());
  // Set to true so that the last check can show that a failed query leaves the flag alone.
  bool result = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetBoardFirmwareUpdateResultService(result), 10008);
  EXPECT_EQ(
      service->robotServiceUpdateRobotBoardFirmware(ns::UPDATE_BOARD_FIRMWARE_CMD_0, nullptr, 0),
      10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 2);
  EXPECT_TRUE(result);
}

// ---- never logged in --------------------------------------------------------------------

TEST(ServiceToolOffline, NeverLoggedIn) {
  ServiceInterface s;
  const ns::ToolInEndDesc tool = makeTool(1, 2, 3, ns::Ori{1, 0, 0, 0});
  ns::ToolDynamicsParam load{};
  load.payload = 3.0;
  double value = -5;
  bool flag = true;
  ns::ToolPowerType type = ns::OUT_12V;
  std::vector<ns::RobotIoDesc> list;
  testing::internal::CaptureStderr();
  // The elements of a braced list are evaluated from left to right, so the calls run in the order
  // written. There are fifteen, and each has to print exactly one line.
  const int answers[] = {
      s.robotServiceSetToolKinematicsParam(tool),
      s.robotServiceSetNoneToolKinematicsParam(),
      s.robotServiceSetToolDynamicsParam(load),
      s.robotServiceSetNoneToolDynamicsParam(),
      s.robotServiceSetToolDOStatus(ns::TOOL_DIGITAL_IO_0, ns::IO_STATUS_VALID),
      s.robotServiceSetToolDOStatus(std::string("T_DI/O_01"), ns::IO_STATUS_VALID),
      s.robotServiceSetToolDigitalIOType(ns::TOOL_DIGITAL_IO_0, ns::IO_IN),
      s.robotServiceGetToolIoStatus("T_DI/O_01", value),
      s.robotServiceGetAllToolDigitalIOStatus(list),
      s.robotServiceGetAllToolAIStatus(list),
      s.robotServiceGetToolPowerVoltageStatus(value),
      s.robotServiceGetToolPowerVoltageType(type),
      s.robotServiceSetToolPowerVoltageType(ns::OUT_24V),
      s.robotServiceGetBoardFirmwareUpdateResultService(flag),
      s.robotServiceUpdateRobotBoardFirmware(ns::UPDATE_BOARD_FIRMWARE_CMD_0, nullptr, 0),
  };
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 15);
  for (int a : answers) EXPECT_EQ(a, 10004);
  // The outputs keep their start values and the list stays empty, since no call got as far as an
  // answer.
  EXPECT_EQ(value, -5);
  EXPECT_TRUE(flag);
  EXPECT_EQ(type, ns::OUT_12V);
  EXPECT_TRUE(list.empty());
  // The load is cached before its request; the tool only after it.
  EXPECT_TRUE(sameLoad(ServiceToolTestPeer::dynamics(s), load));
  // Together with the line above this shows the difference in order: a load survives without a
  // connection, a tool does not.
  EXPECT_TRUE(sameTool(ServiceToolTestPeer::kinematics(s), ns::ToolInEndDesc{}));

  testing::internal::CaptureStderr();
  EXPECT_EQ(s.robotServiceSetToolPowerTypeAndDigitalIOType(ns::OUT_0V, ns::IO_IN, ns::IO_IN,
                                                           ns::IO_IN, ns::IO_IN),
            30000);
  // The supply and the four directions each fail and print on their own; the first failure does
  // not cut the sequence short.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 5);
  bool online = true, master = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(s.robotServiceIsOnlineMode(online), 0);
  EXPECT_EQ(s.robotServiceIsOnlineMasterMode(master), 0);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 2);
  EXPECT_FALSE(online);
  EXPECT_FALSE(master);
  // The name is checked before the connection: a name of the wrong length gives 10002 even here,
  // where a valid one gave 10004.
  EXPECT_EQ(s.robotServiceGetToolIoStatus("short", value), 10002);
}

}  // namespace

}  // namespace test_service_tool
