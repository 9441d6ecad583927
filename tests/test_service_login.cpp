// The robot service against the simulator: login and logout, the real-time
// topics and their callbacks, robot events and log forwarding.

#include <climits>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/error_code_texts.h"
#include "robot_service/service_handlers.h"
#include "robot_service/service_interface.h"
#include "src/client_threads.h"
#include "tests/support/service_support.h"

namespace test_service_login {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using zudiro_test::eventually;
using zudiro_test::ServiceCallbacks;
using zudiro_test::ServiceSim;
using zudiro_test::SimProcess;

namespace {

// The order matters: statePacket() lays out its nine lists in the same sequence, so index 5,
// "R1_actual_TCP_pose", is the tool pose there. The login test compares this array with the
// requested segments element by element, so a reordering on one side alone fails it.
const json kStateNames = {"R1_actual_q",  "R1_actual_current",       "R1_target_q",
                          "R1_target_qd", "R1_joint_temperatures",   "R1_actual_TCP_pose",
                          "R1_actual_qd", "R1_actual_joint_voltage", "R1_target_current"};

// Runs f and returns what reached standard output meanwhile. The capture covers the whole process,
// so text from other threads lands in it too, and gtest allows only one standard-output capture at
// a time: f must not start its own.
template <typename F>
std::string stdoutOf(F&& f) {
  // Flushed first so that text still buffered from before does not end up in the capture; the
  // second flush pushes out what f wrote before the capture is read.
  std::cout.flush();
  testing::internal::CaptureStdout();
  f();
  std::cout.flush();
  return testing::internal::GetCapturedStdout();
}

// The method names of the requests the simulator recorded. A request whose method is not a string
// still gives an entry, "", so positions and the count stay in step with sim.requests().
std::vector<std::string> methods(SimProcess& sim) {
  std::vector<std::string> out;
  for (auto& r : sim.requests())
    out.push_back(r["method"].is_string() ? r["method"].get<std::string>() : "");
  return out;
}

// ---- login ------------------------------------------------------------------------

TEST_F(ServiceSim, LoginOpensBothChannelsAndAsksForTheTwoTopics) {
  std::string out = stdoutOf([&] { EXPECT_EQ(login(), 0); });
  EXPECT_EQ(out, "");

  // The size is asserted before indexing, so an extra or a missing connection ends the test here
  // instead of reading past the list.
  auto events = sim.command({{"cmd", "events"}})["events"];
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].contains("side"));  // JSON-RPC first, on P + 4
  EXPECT_EQ(events[1].value("side", ""), "rtde");
  EXPECT_EQ(sim.rpcPort(), sim.basePort() + 4);
  EXPECT_EQ(sim.rtdePort(), sim.basePort() + 10);
  EXPECT_EQ(methods(sim),
            (std::vector<std::string>{"SystemInfo.getInterfaceVersionCode", "getRobotNames"}));

  // The state topic and the message topic are separate requests with their own frequency, 50 and
  // 200, and must not share a chanel.
  auto topics = topicRequests(2);
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0]["segments"], kStateNames);
  EXPECT_EQ(topics[0]["frequency"], 50.0);
  EXPECT_EQ(topics[0]["to_server"], false);
  EXPECT_EQ(topics[1]["segments"], json({"R1_message"}));
  EXPECT_EQ(topics[1]["frequency"], 200.0);
  EXPECT_EQ(topics[1]["to_server"], false);
  EXPECT_NE(topics[0]["chanel"], topics[1]["chanel"]);

  bool connected = false;
  // This call answers 1 for connected and 0 for not connected, the same as the flag it fills in; 0
  // does not mean success here as it does for login.
  EXPECT_EQ(service->robotServiceGetConnectStatus(connected), 1);
  EXPECT_TRUE(connected);
}

// A failed real-time step does not undo the JSON-RPC login before it: the result is -1, yet the
// connect status still reads 1.
TEST(ServiceLogin, NoRealtimeListenerEndsWithMessageTopicFailure) {
  SimProcess sim({"--base-port", "--no-rtde"});
  ServiceInterface s;
  int rc = 0;
  std::string out =
      stdoutOf([&] { rc = s.robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p"); });
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(out, "Set message topic fail!\n");
  bool connected = false;
  EXPECT_EQ(s.robotServiceGetConnectStatus(connected), 1);  // the JSON-RPC side is in
}

TEST(ServiceLogin, RefusedJsonRpcIsSocketConnectFailedAndGuardsRobotCalls) {
  SimProcess sim({"--base-port", "--no-rpc"});
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  ServiceInterface s;
  EXPECT_EQ(s.robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p"), 10003);
  // Starts as the opposite of the expected value, so the check below passes only if the call
  // really writes the flag.
  bool connected = true;
  EXPECT_EQ(s.robotServiceGetConnectStatus(connected), 0);
  EXPECT_FALSE(connected);

  // No robot interface: one standard-error line, 10004, nothing sent.
  const double q[6] = {0, 0, 0, 0, 0, 0};
  ns::wayPoint_S wp{};
  // A marker value: the refused call must leave the caller's way point as it was, which the last
  // check of this test reads back.
  wp.position.x = 7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(s.robotServiceRobotFk(q, 6, wp), 10004);
  // The real-time reader's own records (its "Start RTDE polling..." may come
  // late under load) share the stream; only the service's lines count.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(zudiro_test::serviceOutput(err).find("not logged in"), std::string::npos) << err;
  EXPECT_EQ(zudiro_test::serviceLines(err), 1) << err;
  EXPECT_EQ(wp.position.x, 7);
}

// An answered but empty robot list ends in the same code as a refused connection, 10003, and
// leaves no robot interface, so the forward kinematics call below answers 10004.
TEST_F(ServiceSim, EmptyRobotListIsSocketConnectFailed) {
  sim.setAction("getRobotNames", {{"result", json::array()}});
  EXPECT_EQ(login(), 10003);
  EXPECT_EQ(topicRequests(2).size(), 2u);  // the real-time steps still ran
  const double q[6] = {};
  ns::wayPoint_S wp{};
  // Captured only to keep the expected error line out of the test log; the text is dropped.
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceRobotFk(q, 6, wp), 10004);
  testing::internal::GetCapturedStderr();
}

// ---- logging in again -----------------------------------------------------------

json message(int code, const std::vector<std::string>& args);

// The service's topic requests (frequency above 0) and removals on the
// simulator's latest real-time connection.
struct TopicFrames {
  int requests = 0;
  int removals = 0;
};

// Sorts the frames recorded on chanel 100 by the frequency in the second element of their value:
// above 0 is a request, anything else a removal. Two requests at 50 and 200 with nothing taken
// back give {2, 0}.
TopicFrames topicFrames(SimProcess& sim) {
  TopicFrames out;
  // The reply is kept in a named variable because the loop refers into it; looping straight over
  // the "frames" of a temporary reply would leave the reference dangling. opened() does the same.
  const json reply = sim.command({{"cmd", "rtde_frames"}, {"chanel", 100}});
  for (auto& f : reply["frames"]) {
    (f["value"][1]["frequency"].get<double>() > 0 ? out.requests : out.removals) += 1;
  }
  return out;
}

// Connections the simulator opened since its events were last cleared.
int opened(SimProcess& sim, bool rtde) {
  int n = 0;
  const json reply = sim.command({{"cmd", "events"}});
  for (auto& e : reply["events"]) {
    // An event without "side" counts as JSON-RPC. For rtde = false, an "open" with no side gives
    // ("" == "rtde") == false, which is true and adds 1; an "open" with side "rtde" adds 0.
    n += e["event"] == "open" && (e.value("side", "") == "rtde") == rtde;
  }
  return n;
}

// A logged-in service as it should be: the controller streams each topic on
// one chanel, the real-time client holds exactly the two topics, every
// handler runs once per packet, and a remote operation goes through.
void expectLoggedInOnce(SimProcess& sim, ServiceInterface& service, ServiceCallbacks& cb) {
  // Nine lists of six zeros, the shape the state handler accepts; a list of another length would
  // make it drop the packet.
  json state = json::array();
  for (int i = 0; i < 9; ++i) state.push_back(std::vector<double>(6, 0.0));
  // Three levels: the packet's values, of which there is one, then the message list that is this
  // value, then the message itself.
  const json messages = json::array({json::array({message(10002, {"1"})})});
  auto pushAll = [&](const char* topic, const json& values) {
    return sim.command({{"cmd", "rtde_push"}, {"topic", topic}, {"values", values}, {"all", true}});
  };
  // The counters in cb grow over the whole test and this function runs several times on one cb, so
  // the checks are made against the counts at entry.
  const size_t steps = cb.stepCount();
  const size_t events = cb.eventCount();
  EXPECT_EQ(pushAll("R1_actual_q", state)["chanels"].size(), 1u);
  EXPECT_EQ(pushAll("R1_message", messages)["chanels"].size(), 1u);
  EXPECT_EQ(pushAll("R1_actual_q", state)["chanels"].size(), 1u);
  // One chanel each: the second state packet is the last thing delivered.
  ASSERT_TRUE(eventually([&] { return cb.stepCount() >= steps + 2; }));
  // The wait ends at two steps or more, and this then demands exactly two. A handler subscribed
  // twice would run more than once per packet and push the count past steps + 2.
  EXPECT_EQ(cb.stepCount(), steps + 2);
  EXPECT_EQ(cb.eventCount(), events + 1);
  // The client's own side of the same rule: a topic left over from an earlier login would make
  // this 3 or more even if the controller no longer streamed it.
  EXPECT_EQ(ServiceInterface::Impl::of(service).rtdeClient->getRegisteredOutputRecipe().size(), 2u);

  bool connected = false;
  EXPECT_EQ(service.robotServiceGetConnectStatus(connected), 1);
  int level = -1;
  // Needs a simulator action that answers getCollisionLevel with 6, set by the caller beforehand;
  // the fixture's SetUp does this. The level starts at -1, so 6 can only come from the reply.
  EXPECT_EQ(service.robotServiceGetRobotCollisionCurrentService(level), 0);
  EXPECT_EQ(level, 6);
}

// A service with the test's callbacks, logged in; a remote read answers.
class ServiceLoginAgain : public ServiceSim {
 protected:
  // The callbacks are registered before the login, so a packet that comes in right after it
  // already finds them.
  void SetUp() override {
    sim.setAction("rob1.RobotConfig.getCollisionLevel", {{"result", 6}});
    cb.registerOn(*service);
    loginOk();
  }
  // Before cb goes: no callback may reach it afterwards.
  void TearDown() override { service.reset(); }

  // A member of the derived fixture is destroyed before the base's members, so without the reset
  // in TearDown the service would outlive the object its callbacks write to.
  ServiceCallbacks cb;
};

// One service through every way of losing what a login made; each login
// after it brings back only what is missing and answers 0. Logged out, the
// real-time client reads nothing, so its connection is made anew (the
// JSON-RPC one is kept).
TEST_F(ServiceLoginAgain, BringsBackWhatIsMissingOnce) {
  // Checks the first login before anything is lost, so a failure in a row below points at that row
  // and not at the starting state.
  expectLoggedInOnce(sim, *service, cb);

  // One way of losing a login: lose() causes it, and the two flags say which connection the next
  // login must open anew. A flag that is false also demands that the old connection is kept.
  struct Row {
    const char* name;
    std::function<void()> lose;
    bool newRpc;
    bool newRtde;
  };
  // Tells the simulator to end one side's connection, by "close" or by "rst"; the service gets no
  // call and has to notice the loss itself.
  auto drop = [&](const char* how, const char* side) {
    sim.command({{"cmd", how}, {"side", side}});
  };
  const Row rows[] = {
      {"logout",
       [&] {
         EXPECT_EQ(service->robotServiceLogout(), 0);
         bool connected = true;
         EXPECT_EQ(service->robotServiceGetConnectStatus(connected), 0);
         const double q[6] = {};
         ns::wayPoint_S wp{};
         EXPECT_EQ(zudiro_test::quietly([&] { return service->robotServiceRobotFk(q, 6, wp); }),
                   10004);
       },
       false, true},
      {"JSON-RPC closed", [&] { drop("close", "rpc"); }, true, false},
      {"real-time closed", [&] { drop("close", "rtde"); }, false, true},
      {"real-time reset", [&] { drop("rst", "rtde"); }, false, true},
      {"both closed",
       [&] {
         drop("close", "rpc");
         drop("close", "rtde");
       },
       true, true},
      {"real-time closed after a logout",
       [&] {
         EXPECT_EQ(service->robotServiceLogout(), 0);
         drop("close", "rtde");
       },
       false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Taken before the loss, as the reference for rows that keep their real-time connection.
    const TopicFrames before = topicFrames(sim);
    // Empties the event list so that opened() counts only what this row's login brings; the topic
    // frames are not affected, which the comparison with the earlier counts relies on.
    sim.command({{"cmd", "clear"}});
    row.lose();
    // A value unlike the codes tested here, so an rc that was never assigned cannot pass for a
    // result.
    int rc = -12345;
    std::string out = stdoutOf([&] { rc = zudiro_test::quietly([&] { return login(); }); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(opened(sim, false), row.newRpc ? 1 : 0);
    EXPECT_EQ(opened(sim, true), row.newRtde ? 1 : 0);
    if (row.newRtde) {
      // The frame counts cover the latest connection only, so a new one starts at zero and must
      // show exactly one request per topic and no removal.
      ASSERT_EQ(topicRequests(2).size(), 2u);  // on the new connection
      const TopicFrames now = topicFrames(sim);
      EXPECT_EQ(now.requests, 2);
      EXPECT_EQ(now.removals, 0);
    } else {
      const TopicFrames now = topicFrames(sim);
      // On a kept connection the login must send no topic frame at all: asking again, or removing
      // and asking again, would change one of the two counts.
      EXPECT_EQ(now.requests, before.requests);
      EXPECT_EQ(now.removals, before.removals);
    }
    // Also sets up the next row, which starts from a service that is fully logged in.
    expectLoggedInOnce(sim, *service, cb);
  }
}

// A login on a service that lacks nothing answers 10003 and changes nothing:
// no topic is asked for, or subscribed, a second time.
TEST_F(ServiceLoginAgain, WhileLoggedInAnswers10003AndSubscribesNothingAgain) {
  sim.command({{"cmd", "clear"}});
  std::string out = stdoutOf([&] { EXPECT_EQ(login(), 10003); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(opened(sim, false) + opened(sim, true), 0);
  const TopicFrames now = topicFrames(sim);
  // These two requests are the ones from the login in SetUp; a repeated subscription would make it
  // 4.
  EXPECT_EQ(now.requests, 2);
  EXPECT_EQ(now.removals, 0);
  expectLoggedInOnce(sim, *service, cb);
}

TEST_F(ServiceSim, VersionsAndStatus) {
  // Answered before any login, so the service's own version needs no connection, while the
  // server's version is read only after loginOk().
  EXPECT_EQ(service->getVersion(), "0.22.3");
  bool connected = true;
  EXPECT_EQ(service->robotServiceGetConnectStatus(connected), 0);
  EXPECT_FALSE(connected);
  loginOk();
  sim.setAction("SystemInfo.getControlSoftwareVersionCode", {{"result", 28003}});
  // Longer than the new value, so leftovers of the old text would show if the string were
  // overwritten in place and not replaced.
  std::string version = "a much longer earlier text";
  EXPECT_EQ(service->robotServiceGetServerVersionInfo(version), 0);
  EXPECT_EQ(version, "28003");
  // An error reply to this read comes out as an exception, not as a return code, and the caller's
  // string keeps the value of the last good read.
  sim.setAction("SystemInfo.getControlSoftwareVersionCode",
                {{"error", {{"code", -32601}, {"message", "Method not found"}}}});
  EXPECT_THROW(service->robotServiceGetServerVersionInfo(version),
               kesh::common_interface::VornException);
  EXPECT_EQ(version, "28003");
}

// ---- second login -----------------------------------------------------------------

const json kDh = {{"a", {1, 2, 3, 4, 5, 6}},
                  {"d", {11, 12, 13, 14, 15, 16}},
                  {"alpha", {21, 22, 23, 24, 25, 26}},
                  {"theta", {31, 32, 33, 34, 35, 36}},
                  {"beta", {0}}};

// The values in kDh name their place: the tens digit tells the array and the units digit the
// joint, so 23 is alpha of joint 3. A swap of arrays or joints therefore shows up as a wrong
// number.
TEST_F(ServiceSim, SecondLoginReadsDhAndType) {
  sim.setAction("rob1.RobotConfig.getKinematicsCompensate", {{"result", kDh}});
  sim.setAction("rob1.RobotConfig.getRobotType", {{"result", "Q4VM"}});
  auto type = ns::ROBOT_TYPE_Q2V;
  ns::RobotDhPara dh{};
  // A marker: the login fills in the four arrays but must leave the spare field alone.
  dh.spare[0] = 99;
  EXPECT_EQ(service->robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p", type, dh), 0);
  EXPECT_EQ(static_cast<int>(type), 501);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(dh.a[i], 1 + i);
    EXPECT_EQ(dh.d[i], 11 + i);
    EXPECT_EQ(dh.alpha[i], 21 + i);
    EXPECT_EQ(dh.theta[i], 31 + i);
  }
  EXPECT_EQ(dh.spare[0], 99);
  auto reqs = sim.requests();
  // Requests 0 and 1 are those of the plain login; the kinematics read and then the type read
  // follow it, in that order.
  ASSERT_EQ(reqs.size(), 4u);
  EXPECT_EQ(reqs[2]["method"], "rob1.RobotConfig.getKinematicsCompensate");
  EXPECT_EQ(reqs[2]["json"]["params"], json({{"ref_temperature", 20.0}}));
  EXPECT_EQ(reqs[3]["method"], "rob1.RobotConfig.getRobotType");

  // On a logged-in service the first login answers 10003: nothing more is read.
  type = ns::ROBOT_TYPE_Q2V;
  EXPECT_EQ(service->robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p", type, dh), 10003);
  // 4 is the value of ROBOT_TYPE_Q2V, which was put back just before the call, so the refused
  // login has not touched the type.
  EXPECT_EQ(static_cast<int>(type), 4);
}

// Each row on a fresh service (a second login on one service answers 10003).
TEST(ServiceLogin, SecondLoginTypeRowsAndIncompleteDh) {
  // One reply pair from the simulator and what the login must make of it. dhWritten tells whether
  // the caller's structure is filled in or stays zero.
  struct Row {
    json dh;
    const char* type;
    int rc;
    int expectedType;
    bool dhWritten;
  };
  // Each variant is a copy of kDh with a single defect: a list that is too short, one that is
  // absent and one that is too long. Exactly six values per list are accepted.
  json fiveTheta = kDh;
  fiveTheta["theta"] = {31, 32, 33, 34, 35};
  json noAlpha = kDh;
  noAlpha.erase("alpha");
  json sevenA = kDh;
  sevenA["a"] = {1, 2, 3, 4, 5, 6, 7};
  // An unknown type name is no failure: it gives 0 and type 4. Incomplete kinematics give -1 and
  // leave the type at its starting value, although the simulator has a valid "Q4VM" ready.
  const Row rows[] = {
      {kDh, "Q18_1450_E", 0, 902, true},    {kDh, "T11H", 0, 20, true},
      {kDh, "nothing like it", 0, 4, true}, {fiveTheta, "Q4VM", -1, 4, false},
      {noAlpha, "Q4VM", -1, 4, false},      {sevenA, "Q4VM", -1, 4, false},
  };
  for (const Row& r : rows) {
    SimProcess sim({"--base-port"});
    sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
    sim.setAction("rob1.RobotConfig.getKinematicsCompensate", {{"result", r.dh}});
    sim.setAction("rob1.RobotConfig.getRobotType", {{"result", r.type}});
    ServiceInterface s;
    auto type = ns::ROBOT_TYPE_Q2V;
    ns::RobotDhPara dh{};
    EXPECT_EQ(s.robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p", type, dh), r.rc) << r.type;
    EXPECT_EQ(static_cast<int>(type), r.expectedType) << r.type;
    // Filling in is all or nothing. In the row without alpha the list for a is complete, yet a[5]
    // must stay 0 and not become 6, so the lists have to be checked before the first one is
    // copied.
    EXPECT_EQ(dh.theta[0], r.dhWritten ? 31 : 0) << r.type;
    EXPECT_EQ(dh.a[5], r.dhWritten ? 6 : 0) << r.type;
  }
}

// ---- real-time callbacks ------------------------------------------------------------

json statePacket(const std::vector<double>& actualQd, const std::vector<double>& actualCurrent,
                 const std::vector<double>& targetQd, const std::vector<double>& targetCurrent) {
  // Follows the order of kStateNames. Callers choose only the speeds and currents; the other lists
  // are fixed, and their values differ from joint to joint so that a mixed-up index shows.
  return json::array({
      {0.1, 0.2, 0.3, 0.4, 0.5, 0.6},    // actual q
      actualCurrent,                     // actual current
      {1.1, 1.2, 1.3, 1.4, 1.5, 1.6},    // target q
      targetQd,                          // target qd
      {30, 31, 32, 33, 34, 35.5},        // temperatures
      {0.4, -0.5, 0.6, 0.3, -0.4, 2.5},  // tool pose
      actualQd,                          // actual qd
      {48, 48.5, 49, 49.5, 50, 50.25},   // voltages
      targetCurrent,                     // target current
  });
}

TEST_F(ServiceSim, StatePacketBecomesJointStatusRoadPointAndStep) {
  ServiceCallbacks cb;
  // Declared after cb and so run before cb is destroyed: the service is gone by the time its
  // callback target goes. The order of these two lines must stay.
  auto stop = zudiro_test::resetAtScopeEnd(service);
  cb.registerOn(*service);
  loginOk();
  push("R1_actual_q",
       statePacket({1.0, -1.0, 0.5, 0.0, 3e12, -3e12}, {2.7, -2.7, 0.0015, -0.0015, 3e6, -3e6},
                   {1.0, -1.0, 0.5, 0.0, 2.0, -0.25}, {2.7, -0.0027, 0.0999, 0.0, 1e7, -1e7}));
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 1; }));
  // Held to the end of the test, because the fields read below are filled in from the callbacks,
  // which run outside this thread.
  std::lock_guard<std::mutex> lk(cb.mu);
  const auto& s = cb.status[0];
  ASSERT_EQ(s.size(), 6u);
  // Speeds are turned from radians to degrees and cut towards zero: 0.5 / pi * 180 = 28.65 gives
  // 28, and -1.0 gives -57, not -58. 3e12 exceeds the int range and stops at INT_MAX.
  const int actualSpeed[6] = {57, -57, 28, 0, INT_MAX, INT_MIN};
  // Currents are multiplied by 1000 and cut towards zero: 0.0015 becomes 1.5 and then 1, -0.0015
  // becomes -1, and 3e6 becomes 3e9, which stops at INT_MAX.
  const int actualCurrent[6] = {2700, -2700, 1, -1, INT_MAX, INT_MIN};
  const int targetCurrent[6] = {2700, -2, 99, 0, INT_MAX, INT_MIN};
  // Unlike the actual speed, the target speed stays a float and keeps its fraction: -0.25 becomes
  // -14.323945 and is not cut to -14.
  const float targetSpeed[6] = {57.29578f, -57.29578f, 28.64789f, 0.0f, 114.59156f, -14.323945f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s[i].actualSpeed, actualSpeed[i]) << i;
    EXPECT_EQ(s[i].actualCurrent, actualCurrent[i]) << i;
    EXPECT_EQ(s[i].targetCurrent, targetCurrent[i]) << i;
    EXPECT_FLOAT_EQ(s[i].targetSpeed, targetSpeed[i]) << i;
    // Compared as floats, which hides the rounding of the double product: 0.1 * 3 is not exactly
    // 0.3 in double, but both give the same float.
    EXPECT_EQ(s[i].actualPosition, static_cast<float>(0.1 * (i + 1))) << i;
    EXPECT_EQ(s[i].targetPosition, static_cast<float>(1.1 + 0.1 * i)) << i;
    EXPECT_EQ(s[i].spare, 0);
  }
  // An exact comparison, stricter than EXPECT_FLOAT_EQ above, which lets a few units in the last
  // place pass.
  EXPECT_EQ(s[0].targetSpeed, static_cast<float>(1.0 / 3.141592653589793 * 180));
  EXPECT_EQ(s[5].temperature, 35.5f);
  EXPECT_EQ(s[5].voltage, 50.25f);

  ASSERT_EQ(cb.roadPoints.size(), 1u);
  const auto& wp = cb.roadPoints[0];
  EXPECT_EQ(wp.position.x, 0.4);
  EXPECT_EQ(wp.position.y, -0.5);
  EXPECT_EQ(wp.position.z, 0.6);
  // The last three pose values are roll 0.3, pitch -0.4 and yaw 2.5, applied as yaw * pitch *
  // roll. For w: cos(0.15)cos(0.2)cos(1.25) + sin(0.15)sin(-0.2)sin(1.25) = 0.3056 - 0.0282 =
  // 0.2774. Another angle order would give other components.
  EXPECT_NEAR(wp.orientation.w, 0.27739256758880149, 1e-15);
  EXPECT_NEAR(wp.orientation.x, 0.23259900259702362, 1e-15);
  EXPECT_NEAR(wp.orientation.y, 0.07704619296396964, 1e-15);
  EXPECT_NEAR(wp.orientation.z, 0.92898598029632318, 1e-15);
  // The joint angles of the road point come from the actual positions, not the target ones, which
  // would start at 1.1, and they stay doubles.
  EXPECT_EQ(wp.jointAngles[0], 0.1);
  EXPECT_EQ(wp.jointAngles[5], 0.6);
  EXPECT_EQ(cb.steps, std::vector<int>{0});
}

TEST(ServiceHandlers, TruncationAndSaturation) {
  using kesh::robot_service::truncateToInt;
  // The rows sit on both sides of each limit: 2147483647.9 still cuts to INT_MAX, while
  // 2147483648.0 is already out of range and has to be clamped. Converting an out-of-range value
  // or NaN straight to int is undefined in C++, hence the rows for NaN and the infinities.
  const std::pair<double, int> rows[] = {{57.9, 57},
                                         {-57.9, -57},
                                         {0.0, 0},
                                         {-0.0, 0},
                                         {std::nan(""), 0},
                                         {2147483647.9, INT_MAX},
                                         {2147483648.0, INT_MAX},
                                         {-2147483648.9, INT_MIN},
                                         {-2147483649.0, INT_MIN},
                                         {1e300, INT_MAX},
                                         {-HUGE_VAL, INT_MIN},
                                         {HUGE_VAL, INT_MAX}};
  for (const auto& r : rows) EXPECT_EQ(truncateToInt(r.first), r.second) << r.first;
}

TEST_F(ServiceSim, PushSwitchEmptiesTheSlotUntilRegisteredAgain) {
  ServiceCallbacks cb;
  auto stop = zudiro_test::resetAtScopeEnd(service);
  cb.registerOn(*service);
  loginOk();
  const json packet =
      statePacket({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
  // Switching a push off empties its callback slot, while true, as for the joint status on the
  // next line, takes nothing away.
  EXPECT_EQ(service->robotServiceSetRealTimeRoadPointPush(false), 0);
  EXPECT_EQ(service->robotServiceSetRealTimeJointStatusPush(true), 0);
  EXPECT_EQ(service->robotServiceSetRealTimeEndSpeedPush(false), 0);
  push("R1_actual_q", packet);
  // The step callback has no switch used here and still runs for each state packet, so its count
  // tells when a packet has been fully handled, even with the road point slot empty.
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 1; }));
  // A null function leaves the (empty) slot as it is.
  EXPECT_EQ(service->robotServiceRegisterRealTimeRoadPointCallback(nullptr, &cb), 0);
  push("R1_actual_q", packet);
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 2; }));
  {
    // The inner scope gives the lock back before the next push, so the wait further down does not
    // hold up the callbacks.
    std::lock_guard<std::mutex> lk(cb.mu);
    EXPECT_TRUE(cb.roadPoints.empty());
    EXPECT_EQ(cb.steps.size(), 2u);
  }
  // Registering a function fills the slot again without a call to the push switch. Of the three
  // packets only the last one finds it filled, hence one road point at the end.
  EXPECT_EQ(
      service->robotServiceRegisterRealTimeRoadPointCallback(&ServiceCallbacks::onRoadPoint, &cb),
      0);
  push("R1_actual_q", packet);
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 3; }));
  std::lock_guard<std::mutex> lk(cb.mu);
  EXPECT_EQ(cb.roadPoints.size(), 1u);
}

json message(int code, const std::vector<std::string>& args) {
  // Only code and args vary between callers. The args are strings, to be put into the text that
  // belongs to the code.
  return {{"timestamp", 1700000000000},
          {"level", "ERROR"},
          {"code", code},
          {"source", "sim"},
          {"args", args}};
}

TEST_F(ServiceSim, MessagesBecomeRobotEvents) {
  ServiceCallbacks cb;
  auto stop = zudiro_test::resetAtScopeEnd(service);
  cb.registerOn(*service);
  loginOk();
  auto& flag =
      reinterpret_cast<std::unique_ptr<ServiceInterface::Impl>&>(*service)->callbacks->eventFlag;

  // An empty list calls nothing and leaves the event flag.
  push("R1_message", json::array({json::array()}));
  push("R1_message", json::array());  // no value at all: also an empty list
  // Nine messages in a single packet; each one must give its own event, in the order of the list.
  push("R1_message",
       json::array({json::array({message(10002, {"3"}), message(30001, {}), message(10023, {}),
                                 message(30042, {"{}", "2", "9"}), message(30042, {"5"}),
                                 message(10002, {"1", "2", "3"}), message(20015, {}),
                                 message(30085, {}), message(424242, {"x"})})}));
  ASSERT_TRUE(eventually([&] { return cb.eventCount() == 9; }));
  EXPECT_EQ(flag.load(), -1);
  std::lock_guard<std::mutex> lk(cb.mu);
  // Each argument replaces the first "{}" in the text so far. For 30042 with "{}", "2", "9" the
  // first argument puts a "{}" back, "2" then fills that one and "9" the next. With only "5" the
  // second placeholder stays, and surplus arguments, as in the sixth row, are ignored. An unknown
  // code still gives an event, of type 10000.
  const std::tuple<int, int, std::string> expected[] = {
      {2103, 10002, "joint3 error: over voltage"},
      {18, 30001, kesh::common_interface::errorCode2Str(30001)},
      {10000, 10023, kesh::common_interface::errorCode2Str(10023)},
      {10000, 30042, "Joint 2 temperature too high(>9\u2103)"},
      {10000, 30042, "Joint 5 temperature too high(>{}\u2103)"},
      {2103, 10002, "joint1 error: over voltage"},
      {2405, 20015, kesh::common_interface::errorCode2Str(20015)},
      {1104, 30085, kesh::common_interface::errorCode2Str(30085)},
      {10000, 424242, "Max error code"},
  };
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(cb.events[i].type, std::get<0>(expected[i])) << i;
    EXPECT_EQ(cb.events[i].code, std::get<1>(expected[i])) << i;
    EXPECT_EQ(cb.events[i].text, std::get<2>(expected[i])) << i;
  }
}

TEST(ServiceHandlers, EventTypeTable) {
  // Mostly the edges of the code ranges. 10001 and 10022 both map to the code minus 7899, and
  // 10023, one past the end, falls back to 10000. Gaps inside a range count too: 30016 and 30018
  // give 2402, but 30017 between them gives 10000.
  const std::pair<int, int> rows[] = {
      {10001, 2102}, {10022, 2123}, {10023, 10000}, {20001, 2201},  {20007, 2207},  {20008, 2301},
      {20014, 2307}, {20015, 2405}, {20018, 2408},  {20019, 10000}, {30001, 18},    {30010, 18},
      {30002, 2402}, {30009, 2402}, {30011, 2402},  {30016, 2402},  {30017, 10000}, {30018, 2402},
      {30044, 2402}, {30020, 1101}, {30021, 1101},  {30033, 1101},  {30034, 1101},  {30040, 1101},
      {30041, 1101}, {30022, 16},   {30023, 1004},  {30025, 1004},  {30047, 1102},  {30048, 1102},
      {30050, 1006}, {30082, 1104}, {30083, 10000}, {30084, 1104},  {30085, 1104},  {0, 10000},
      {-1, 10000},
  };
  for (const auto& r : rows)
    EXPECT_EQ(kesh::robot_service::eventTypeOf(r.first), r.second) << r.first;
}

TEST_F(ServiceSim, MalformedPacketsAreDroppedAndTheNextOneArrives) {
  ServiceCallbacks cb;
  auto stop = zudiro_test::resetAtScopeEnd(service);
  cb.registerOn(*service);
  loginOk();
  const json good =
      statePacket({1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
  // Each broken packet is a copy of the good one with one defect, so nothing else can be the
  // reason it is dropped.
  json shortList = good;
  shortList[5] = {0.1, 0.2, 0.3};  // a tool pose of three values
  json stringList = good;
  stringList[2] = "not a list";
  // The broken packets go first and the good one last: a count of 1 after it means that none of
  // the three reached the callbacks and that the handler survived them.
  push("R1_actual_q", shortList);
  push("R1_actual_q", stringList);
  push("R1_actual_q", json::array({good[0]}));  // one list, then nothing
  push("R1_actual_q", good);
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 1; }));

  json noArgs = message(10002, {"3"});
  noArgs.erase("args");
  // One bad message drops the whole packet: the valid 10001 in front of it must not become an
  // event either, so the messages are all checked before the first callback.
  push("R1_message", json::array({json::array({message(10001, {"1"}), noArgs})}));
  push("R1_message", json::array({"not a list"}));
  push("R1_message", json::array({json::array({message(10002, {"4"})})}));
  ASSERT_TRUE(eventually([&] { return cb.eventCount() == 1; }));
  // Give the dropped packets' neighbours time to show up if they were wrongly delivered.
  push("R1_actual_q", good);
  ASSERT_TRUE(eventually([&] { return cb.stepCount() == 2; }));
  std::lock_guard<std::mutex> lk(cb.mu);
  EXPECT_EQ(cb.events.size(), 1u);
  EXPECT_EQ(cb.events[0].text, "joint4 error: over voltage");
  EXPECT_EQ(cb.status.size(), 2u);
}

// ---- log forwarding ---------------------------------------------------------------

TEST(ServiceLog, RecordsOfTheJsonRpcClientAreForwardedWithMappedLevels) {
  SimProcess sim({"--base-port"});
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  // Declared before the services, so it is destroyed after them and can still take the records
  // they write while being destroyed.
  ServiceCallbacks cb;
  auto s = std::make_unique<ServiceInterface>();
  // A null function is refused here with 10002, whereas the road point registration accepts it,
  // changes nothing and answers 0.
  EXPECT_EQ(s->robotServiceRegisterLogPrintCallback(nullptr, &cb), 10002);
  ASSERT_EQ(s->robotServiceRegisterLogPrintCallback(&ServiceCallbacks::onLog, &cb), 0);

  // A refused JSON-RPC port: "Connect to ... FAILED" (error, 3).
  {
    SimProcess refused({"--base-port", "--no-rpc", "--no-rtde"});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The return code does not matter here; the login is made only for the record that the failed
    // connection writes.
    s->robotServiceLogin("127.0.0.1", refused.basePort(), "u", "p");
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
  }
  // The level of the first record whose text starts with the prefix, or -100 if there is none;
  // rfind with position 0 looks at the start only. An older record wins over a newer one, which is
  // why the logs are cleared before the next part.
  auto find = [&](const std::string& prefix) {
    std::lock_guard<std::mutex> lk(cb.mu);
    for (auto& l : cb.logs)
      if (l.second.rfind(prefix, 0) == 0) return l.first;
    return -100;
  };
  EXPECT_EQ(find("Connect to "), 3);
  {
    std::lock_guard<std::mutex> lk(cb.mu);
    cb.logs.clear();
  }

  s = std::make_unique<ServiceInterface>();
  // The registration belongs to one service object, so the new service needs its own.
  ASSERT_EQ(s->robotServiceRegisterLogPrintCallback(&ServiceCallbacks::onLog, &cb), 0);
  ASSERT_EQ(s->robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p"), 0);
  EXPECT_EQ(s->robotServiceLogout(), 0);
  EXPECT_EQ(find("RPC Client logout"), 0);

  // A request that times out after the simulator closed the connection.
  auto s2 = std::make_unique<ServiceInterface>();
  ASSERT_EQ(s2->robotServiceRegisterLogPrintCallback(&ServiceCallbacks::onLog, &cb), 0);
  ASSERT_EQ(s2->robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p"), 0);
  // Set after the login, so only the kinematics call below runs into the closed connection.
  sim.setAction("rob1.RobotAlgorithm.forwardKinematics", {{"after", "close"}});
  const double q[6] = {};
  ns::wayPoint_S wp{};
  testing::internal::CaptureStderr();
  const int rc = s2->robotServiceRobotFk(q, 6, wp);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 10007);
  EXPECT_EQ(find("Check connection with server FAILED"), 1);

  // Destroying a service forwards the JSON-RPC client's own records.
  const size_t before = [&] {
    std::lock_guard<std::mutex> lk(cb.mu);
    return cb.logs.size();
  }();
  s.reset();
  std::lock_guard<std::mutex> lk(cb.mu);
  EXPECT_EQ(cb.logs.size(), before + 2);
}

}  // namespace

namespace {

// The last owner lets go of the service inside a callback, so the service is
// destroyed on the real-time thread itself, while its handler still runs.
struct Owner {
  // The callback's only way to the service; resetting it destroys the service. The flag and the
  // counter below are shared between two threads and guarded by mu.
  std::unique_ptr<ServiceInterface> service;
  std::mutex mu;
  std::condition_variable cv;
  bool gone = false;
  int calls = 0;
};

void dropService(const ns::RobotEventInfo*, void* arg) {
  auto* owner = static_cast<Owner*>(arg);
  // Comes before gone is set, so a test that sees gone knows the destruction is complete. After
  // this line only the owner may be used, since the service no longer exists.
  owner->service.reset();
  std::lock_guard<std::mutex> lk(owner->mu);
  ++owner->calls;
  owner->gone = true;
  owner->cv.notify_all();
}

TEST(ServiceLifetime, DestroyedFromItsOwnCallback) {
  SimProcess sim({"--base-port"});
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  Owner owner;
  owner.service = std::make_unique<ServiceInterface>();
  owner.service->robotServiceRegisterRobotEventInfoCallback(&dropService, &owner);
  ASSERT_EQ(owner.service->robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p"), 0);
  // Waits until both topic requests have reached the simulator; a push before that could find no
  // chanel that asked for the topic.
  ASSERT_TRUE(sim.command({{"cmd", "rtde_wait_frames"}, {"n", 2}, {"chanel", 100}})["ok"]);
  sim.command(
      {{"cmd", "rtde_push"},
       {"topic", "R1_message"},
       {"values", json::array({json::array({message(10002, {"3"}), message(10003, {"1"})})})}});
  {
    // The predicate covers a callback that finished before this wait began, as well as spurious
    // wake-ups; without it an early notification would be lost and the wait would run the full
    // five seconds.
    std::unique_lock<std::mutex> lk(owner.mu);
    ASSERT_TRUE(owner.cv.wait_for(lk, std::chrono::seconds(5), [&] { return owner.gone; }));
  }
  // The real-time thread, detached by the destruction, ends by itself; the
  // process must not exit under it.
  EXPECT_TRUE(kesh::vorn_sdk::client_threads::stopAll(std::chrono::seconds(5)));
  // The packet's second message is not delivered to the destroyed service.
  std::lock_guard<std::mutex> lk(owner.mu);
  // Read after the client threads have ended, so a late second call cannot slip in after the
  // check.
  EXPECT_EQ(owner.calls, 1);
}

}  // namespace

}  // namespace test_service_login
