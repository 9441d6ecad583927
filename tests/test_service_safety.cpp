// The robot service's safety configuration and regulate-speed mode against
// the simulator: what travels, in which order, and what the service answers.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_safety {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::serviceLines;
using Strings = std::vector<std::string>;

// The simulator is scripted and its log compared by these full method names. The service's error
// lines carry just the last part, as in "confirmSafetyParameters--32010: bad crc".
const char* const kConfirm = "rob1.RobotConfig.confirmSafetyParameters";
const char* const kMode = "rob1.RobotManage.setOperationalMode";
const char* const kSpeeds = "rob1.RobotState.getJointSpeeds";
const char* const kFraction = "rob1.MotionControl.setSpeedFraction";

// Starts from a logged-in service and gives the confirm, mode and fraction requests a default
// answer of 0. The joint-speed request gets none here, so a test that enables the mode against the
// simulator scripts kSpeeds itself.
class ServiceSafetySim : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    sim.setAction(kConfirm, {{"result", 0}});
    sim.setAction(kMode, {{"result", 0}});
    sim.setAction(kFraction, {{"result", 0}});
  }

  // Keeps a regulate-speed record whose only meaningful field is the
  // reference speed.
  void setReference(double reference) {
    ns::RegulateSpeedModeParamConfig_t param;
    // A non-zero pattern in the other fields would show up in the fraction if the service read one
    // of them instead of referenceSpeed.
    std::memset(&param, 0x33, sizeof param);
    param.referenceSpeed = reference;
    // ASSERT_EQ returns from this helper alone when it fails; the calling test goes on to its next
    // line.
    ASSERT_EQ(service->robotServiceSetRegulateSpeedModeParam(param), 0);
  }
};

// Whether every number in `j` is 0 and every list is empty or all zero.
bool allZero(const json& j) {
  // Comparing as double lets an integer 0 and a 0.0 both pass, so the check does not depend on how
  // a zero is written in the JSON.
  if (j.is_number()) return j.get<double>() == 0.0;
  if (j.is_array() || j.is_object()) {
    // For an object the loop visits the values, not the keys. An empty container never enters the
    // loop and so counts as zero.
    for (const auto& v : j) {
      if (!allZero(v)) return false;
    }
    return true;
  }
  // Strings, booleans and null end here and count as not zero, so such a value anywhere in the
  // parameters fails the check.
  return false;
}

// Builds a configuration whose limits show the rounding to single precision on the way out; the
// caller picks only the operational mode.
ns::RobotSafetyConfig sampleConfig(std::uint8_t mode) {
  ns::RobotSafetyConfig c;
  // Clearing the whole record first means that a non-zero number in the request can only come from
  // a field set below.
  std::memset(&c, 0, sizeof c);
  // The values span the full 16-bit range, with both 0 and 65535, and differ from one another so
  // that a swapped joint is noticed.
  const std::uint16_t joints[6] = {1, 2, 300, 65535, 0, 7};
  std::memcpy(c.jointSpeedLimit, joints, sizeof joints);
  c.tcpSpeedLimit = 4294967295u;  // no float holds it: 2^32 travels
  c.tcpForceLimit = 16777217u;    // 2^24 + 1 rounds to 2^24
  c.momentumLimit = 25u;
  // Floats of this size are 8 apart: 123456789 / 8 is 15432098.625, which rounds to 15432099, so
  // 123456792 travels.
  c.powerLimit = 123456789u;
  // Not zero on purpose: if this byte were sent as a number, the final all-zero check of the
  // request would fail.
  c.reserved = 0xA5;
  c.operationalMode = mode;
  return c;
}

TEST_F(ServiceSafetySim, SafetyConfigSendsTheLimitsAsTheFirstParameterSet) {
  EXPECT_EQ(service->robotServiceSetRobotSafetyConfig(sampleConfig(2)), 0);
  // The order matters as well as the count: the limits are confirmed first and the mode is set
  // second.
  const json reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0]["method"], kConfirm);
  EXPECT_EQ(reqs[1]["method"], kMode);
  EXPECT_EQ(reqs[1]["json"]["params"], json({{"mode", "Manual"}}));

  const json& params = reqs[0]["json"]["params"];
  ASSERT_EQ(params.size(), 1u);
  // A copy, because the limits are erased from it further down while the recorded requests stay as
  // they are.
  json p = params.at("parameters");
  EXPECT_EQ(p["crc32"], 0);
  // Two parameter sets travel, but the limits go into the first alone; the second keeps its full
  // shape with zeros in it.
  ASSERT_EQ(p["params"].size(), 2u);
  EXPECT_EQ(p["trigger_planes"].size(), 8u);
  EXPECT_EQ(p["cubic"].size(), 10u);
  EXPECT_EQ(p["tools"].size(), 3u);
  EXPECT_EQ(p["safety_home"], json::array());

  // A reference into p, not a copy, so the erasing below also changes what the last check sees.
  json& first = p["params"][0];
  // The three large limits are compared with their single-precision neighbours, so sending them as
  // exact integers or doubles would fail here. 25 is held exactly by a float and comes through
  // unchanged.
  EXPECT_EQ(first["power"].get<double>(), 123456792.0);
  EXPECT_EQ(first["momentum"].get<double>(), 25.0);
  EXPECT_EQ(first["tcp_speed"].get<double>(), 4294967296.0);
  EXPECT_EQ(first["tcp_force"].get<double>(), 16777216.0);
  EXPECT_EQ(first["qdmax"], json({1.0, 2.0, 300.0, 65535.0, 0.0, 7.0}));
  // These lists are sent empty rather than filled with six zeros; allZero alone could not tell the
  // two apart.
  for (const char* key : {"qmin", "qmax", "joint_torque"}) {
    EXPECT_EQ(first[key], json::array()) << key;
  }
  EXPECT_EQ(first["planes"].size(), 8u);
  const json& second = p["params"][1];
  for (const char* key : {"qmin", "qmax", "qdmax", "joint_torque"}) {
    EXPECT_EQ(second[key], json::array()) << key;
  }
  EXPECT_EQ(second["planes"].size(), 8u);
  EXPECT_TRUE(allZero(second)) << second.dump();

  // Everything but the five limits is zero.
  for (const char* key : {"power", "momentum", "tcp_speed", "tcp_force", "qdmax"}) {
    // With the five limits gone, one recursive check covers the rest: the checksum, planes, cubes,
    // tools and the whole second set.
    first.erase(key);
  }
  EXPECT_TRUE(allZero(p)) << p.dump();
}

// 0 and 2 have names of their own and 1 is Automatic. The rows 3 and 255 show that values outside
// that range fall back to Automatic instead of being refused.
TEST_F(ServiceSafetySim, OperationalModeTable) {
  const struct {
    std::uint8_t mode;
    const char* name;
  } rows[] = {
      {0, "Disabled"}, {1, "Automatic"}, {2, "Manual"}, {3, "Automatic"}, {255, "Automatic"}};
  for (const auto& r : rows) {
    // Drops the requests recorded so far, so the two counted below belong to this row.
    sim.command({{"cmd", "clear"}});
    // The cast to int makes a failure print the mode as a number; a std::uint8_t would be streamed
    // as a character.
    EXPECT_EQ(service->robotServiceSetRobotSafetyConfig(sampleConfig(r.mode)), 0) << int(r.mode);
    const json reqs = sim.requests();
    ASSERT_EQ(reqs.size(), 2u) << int(r.mode);
    EXPECT_EQ(reqs[1]["method"], kMode);
    EXPECT_EQ(reqs[1]["json"]["params"], json({{"mode", r.name}})) << int(r.mode);
  }
}

TEST_F(ServiceSafetySim, SafetyConfigFailuresAndControllerAnswers) {
  // The controller's own non-zero answers are not reported.
  sim.setAction(kConfirm, {{"result", 5}});
  // Both replies are proper results, not errors. The 5 from the first step neither stops the mode
  // request nor changes the answer 0.
  sim.setAction(kMode, {{"result", 6}});
  EXPECT_EQ(service->robotServiceSetRobotSafetyConfig(sampleConfig(1)), 0);
  EXPECT_EQ(methods(), (Strings{kConfirm, kMode}));

  // A refused parameter set: mapped code, one error line, no mode sent.
  sim.command({{"cmd", "clear"}});
  // An error object, unlike a non-zero result, ends the operation: -32010 becomes 10008 and the
  // mode request is not made.
  sim.setAction(kConfirm, {{"error", {{"code", -32010}, {"message", "bad crc"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetRobotSafetyConfig(sampleConfig(1)), 10008);
  // The line is made of the last part of the method name, a hyphen, the signed code and the
  // controller's message.
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "confirmSafetyParameters--32010: bad crc\n");
  EXPECT_EQ(methods(), Strings{kConfirm});

  // A failing mode request is mapped the same way.
  sim.command({{"cmd", "clear"}});
  // The first step has to succeed again, or the failure would come from there and the mode request
  // would never be reached.
  sim.setAction(kConfirm, {{"result", 0}});
  sim.setAction(kMode, {{"error", {{"code", -32601}, {"message", "no"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetRobotSafetyConfig(sampleConfig(0)), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  // Both requests are on record: the limits were already confirmed when the mode failed, and no
  // further request follows to take them back.
  EXPECT_EQ(methods(), (Strings{kConfirm, kMode}));
}

// The fraction is the first joint's speed divided by the reference speed, for example 1.0 / 2.0 =
// 0.5. The last row gives -4.0 / -2.0 = 2.0: it is sent although it exceeds 1, because -4.0 is not
// above -2.0.
TEST_F(ServiceSafetySim, EnableSendsTheSpeedFraction) {
  const struct {
    double reference;
    double speed;
    double fraction;
  } rows[] = {
      {2.0, 1.0, 0.5},
      {2.0, 2.0, 1.0},    // equal is not above
      {2.0, -1.0, -0.5},  // a negative speed is never above: sent as it is
      {-2.0, -4.0, 2.0},
  };
  for (const auto& r : rows) {
    sim.command({{"cmd", "clear"}});
    setReference(r.reference);
    // The other five joints report 9.0, which is above each reference in the table, so the enable
    // succeeds only if the first joint alone is compared.
    sim.setAction(kSpeeds, {{"result", {r.speed, 9.0, 9.0, 9.0, 9.0, 9.0}}});
    EXPECT_EQ(service->robotServiceEnableRegulateSpeedMode(true), 0) << r.speed;
    const json reqs = sim.requests();
    ASSERT_EQ(reqs.size(), 2u) << r.speed;
    EXPECT_EQ(reqs[0]["method"], kSpeeds);
    EXPECT_EQ(reqs[1]["method"], kFraction);
    EXPECT_EQ(reqs[1]["json"]["params"], json({{"fraction", r.fraction}})) << r.speed;
  }

  // Its answer is not looked at, and nothing remembers the mode: a second
  // enable repeats the step.
  sim.command({{"cmd", "clear"}});
  // Reference -2.0 and speed -4.0 from the last row still stand here, so both enables below get as
  // far as the fraction request.
  sim.setAction(kFraction, {{"result", -9}});
  EXPECT_EQ(service->robotServiceEnableRegulateSpeedMode(true), 0);
  EXPECT_EQ(service->robotServiceEnableRegulateSpeedMode(true), 0);
  EXPECT_EQ(methods(), (Strings{kSpeeds, kFraction, kSpeeds, kFraction}));
}

TEST_F(ServiceSafetySim, EnableRefusesWithoutSendingAFraction) {
  // Both streams are captured because this refusal is silent: 10002 is returned without a line on
  // either of them.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  setReference(2.0);
  // 2.5 is above the reference 2.0. The speed has to be read before that can be known, so one
  // request is still made.
  sim.setAction(kSpeeds, {{"result", {2.5, 0.0, 0.0, 0.0, 0.0, 0.0}}});
  EXPECT_EQ(service->robotServiceEnableRegulateSpeedMode(true), 10002);
  EXPECT_EQ(methods(), Strings{kSpeeds});
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 0);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStdout()), 0);

  // A zero reference (a fresh service's) makes no finite fraction.
  ServiceInterface fresh;
  // A second service on the same simulator, so its requests land in the same log. The login's own
  // requests are cleared at the top of the loop.
  ASSERT_EQ(fresh.robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p"), 0);
  // Divided by 0 these give minus infinity, NaN and infinity. Only 1.0 is above the reference 0;
  // -1.0 and 0.0 pass that comparison and are refused because the fraction is not finite.
  for (double speed : {-1.0, 0.0, 1.0}) {
    sim.command({{"cmd", "clear"}});
    sim.setAction(kSpeeds, {{"result", {speed}}});
    EXPECT_EQ(fresh.robotServiceEnableRegulateSpeedMode(true), 10002) << speed;
    EXPECT_EQ(methods(), Strings{kSpeeds}) << speed;
  }
}

TEST_F(ServiceSafetySim, EnableFailures) {
  setReference(2.0);
  // An empty speed list is a short answer.
  sim.setAction(kSpeeds, {{"result", json::array()}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceEnableRegulateSpeedMode(true), 10010);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(methods(), Strings{kSpeeds});

  sim.command({{"cmd", "clear"}});
  sim.setAction(kSpeeds, {{"error", {{"code", -32000}, {"message", "down"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceEnableRegulateSpeedMode(true), 10008);
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "getJointSpeeds--32000: down\n");
  EXPECT_EQ(methods(), Strings{kSpeeds});

  sim.command({{"cmd", "clear"}});
  // One speed is enough: 1.0 against the reference 2.0 gives a fraction, so the request that fails
  // is the second one.
  sim.setAction(kSpeeds, {{"result", {1.0}}});
  sim.setAction(kFraction, {{"error", {{"code", -32001}, {"message", "busy"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceEnableRegulateSpeedMode(true), 10008);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(methods(), (Strings{kSpeeds, kFraction}));

  // Disabling sends nothing, whatever the controller would answer.
  sim.command({{"cmd", "clear"}});
  // The error scripted for kFraction is still in force, so a disable that sent a fraction would
  // not answer 0.
  EXPECT_EQ(service->robotServiceEnableRegulateSpeedMode(false), 0);
  EXPECT_TRUE(sim.requests().empty());
}

// Without login the two operations that need the controller answer 10004
// with one standard-error line; the regulate-speed record still works.
TEST(ServiceSafetyOffline, NeverLoggedIn) {
  ServiceInterface s;
  ns::RegulateSpeedModeParamConfig_t param;
  // The two records start with different bytes, so they can be equal at the end only if the get
  // really filled the second one.
  std::memset(&param, 0x11, sizeof param);
  ns::RegulateSpeedModeParamConfig_t back;
  std::memset(&back, 0x77, sizeof back);
  // The rows run in order and share param and back by reference: "set" has to stay before "get"
  // for the comparison after the loop.
  const struct {
    const char* what;
    std::function<int()> call;
    int answer;
    int errLines;
  } rows[] = {
      {"safety", [&] { return s.robotServiceSetRobotSafetyConfig(sampleConfig(1)); }, 10004, 1},
      {"enable", [&] { return s.robotServiceEnableRegulateSpeedMode(true); }, 10004, 1},
      {"disable", [&] { return s.robotServiceEnableRegulateSpeedMode(false); }, 0, 0},
      {"set", [&] { return s.robotServiceSetRegulateSpeedModeParam(param); }, 0, 0},
      {"get", [&] { return s.robotServiceGetRegulateSpeedModeParam(back); }, 0, 0},
  };
  for (const auto& r : rows) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.call(), r.answer) << r.what;
    EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), r.errLines) << r.what;
  }
  // Compares the raw bytes, padding included, so the service has to keep and return the record
  // whole.
  EXPECT_EQ(std::memcmp(&param, &back, sizeof param), 0);
}

}  // namespace

}  // namespace test_service_safety
