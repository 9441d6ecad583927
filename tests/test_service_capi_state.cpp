// The rs_ functions of state, run control, joint data, diagnosis, safety,
// regulate-speed mode and parameter caches, through a context logged in to
// the simulator.

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"
#include "tests/support/service_support.h"

namespace test_service_capi_state {

namespace ns = vorn_robot_namespace;
namespace rs = kesh::robot_service;
using nlohmann::json;
using zudiro_test::allBytes;
using zudiro_test::serviceLines;
using zudiro_test::SimProcess;
using Strings = std::vector<std::string>;

// The function is compiled as C, so the declaration needs C linkage to find it; the enclosing
// namespace plays no part in the linked name. It fills at most capacity entries of both arrays,
// and its return value is used as their count.
extern "C" int firstProgramStateCalls(uint16_t handle, const char** names, int* results,
                                      int capacity);

namespace {

// 6 * 34 = 204. Since 34 is not a multiple of four, a record with ordinary float alignment would
// be padded to 36 bytes and the array would grow to 216, so this also guards the packing.
static_assert(sizeof(ns::JointStatus) == 34, "six records are 204 packed bytes");

// The joint status test pairs this list by index with its own table of values, so the order of the
// methods counts as well as their names.
const Strings& kStatusMethods = zudiro_test::kJointStatusMethods;
using zudiro_test::kDiagnosisMethods;

// A context logged in to a fresh simulator (robot "rob1"), with the login's
// requests cleared; the table is empty before and after.
class ServiceCapiState : public ::testing::Test {
 protected:
  // The steps depend on their order. The automatic stream is switched off before the login, and
  // the frames the login causes must have arrived before the clear; otherwise a late one could
  // fall into the requests a test expects to be its own.
  void SetUp() override {
    ASSERT_EQ(rs_uninitialize(), 0);
    sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
    ASSERT_EQ(rs_create_context(&h), 0);
    ASSERT_EQ(rs_login(h, "127.0.0.1", sim.basePort()), 0);
    ASSERT_TRUE(sim.command({{"cmd", "rtde_wait_frames"}, {"n", 2}, {"chanel", 100}})["ok"]);
    sim.command({{"cmd", "clear"}});
  }
  void TearDown() override { EXPECT_EQ(rs_uninitialize(), 0); }

  // Sets a standing answer for a method with a plain result. Tests that need an error or a dropped
  // connection call sim.setAction directly, because those are not results.
  void answer(const std::string& method, const json& result) {
    sim.setAction(method, {{"result", result}});
  }
  // Keeps the recorded order, so that a comparison covers the sequence as well as the set of
  // calls.
  Strings methods() {
    Strings out;
    for (auto& r : sim.requests()) out.push_back(r["method"]);
    return out;
  }
  // For tests in which exactly one request is expected. EXPECT_EQ does not end the function, so
  // the empty case returns a null JSON value before the first element is touched; the caller's
  // comparison then fails too.
  json paramsOfOnly(const std::string& method) {
    const json reqs = sim.requests();
    EXPECT_EQ(reqs.size(), 1u);
    if (reqs.empty()) return json();
    EXPECT_EQ(reqs[0]["method"], method);
    return reqs[0]["json"]["params"];
  }

  // A new simulator belongs to each test, because GoogleTest builds a new fixture object every
  // time. As a member it outlives TearDown, so the context is closed while its peer is still
  // running.
  SimProcess sim{std::vector<std::string>{"--base-port"}};
  uint16_t h = 0;
};

// One table row: a label for the failure message, the call to make and the answer it must give.
struct Row {
  const char* what;
  std::function<int()> call;
  int expected;
};

// Outputs for calls with valid pointers.
struct Outputs {
  ns::RobotState state;
  ns::RobotWorkMode mode;
  int level;
  bool flag;
  // Four entries, to match the capacity of 4 that the file collection call passes along with this
  // array.
  ns::wayPoint_S waypoint[4];
  ns::JointStatus status[6];
  ns::RobotDiagnosis diagnosis;
  float speed;
  ns::RobotDevInfo info;
  // Shared by several calls: as force data, as reference joints, and with its first two entries as
  // the explore force and distance.
  double values[6];
  ns::RobotSafetyConfig safety;
  ns::PelkSafetyStatus pelk;
  ns::RegulateSpeedModeParamConfig_t regulate;
  double pairs[6][2];
  ns::RobotGravityComponent gravity;
  ns::RobotJointsParameter joints;
  ns::RobotBaseParameters base;
  ns::RobotRecongnitionParam recognition;
  ns::ToolInEndDesc tool;
  int count;
};

// One call of every function of this group on the handle, with valid
// pointers into `o`, and the answer for an unknown handle.
std::vector<Row> everyFunction(uint16_t handle, Outputs& o) {
  // The closures copy this pointer and the handle, so they stay valid after the function has
  // returned. Capturing the reference by value would instead copy the whole record into each
  // closure. The caller's record must outlive the returned rows.
  Outputs* const p = &o;
  const uint16_t k = handle;
  // An unknown handle answers 1002 except in four rows: project start and stop, and entering and
  // leaving reduce mode, answer 1.
  return {
      {"get_robot_state", [=] { return rs_get_robot_state(k, &p->state); }, 1002},
      {"get_work_mode", [=] { return rs_get_work_mode(k, &p->mode); }, 1002},
      {"set_work_mode", [=] { return rs_set_work_mode(k, ns::RobotModeReal); }, 1002},
      {"get_collision_class", [=] { return rs_get_collision_class(k, &p->level); }, 1002},
      {"set_collision_class", [=] { return rs_set_collision_class(k, 3); }, 1002},
      {"set_collision_class2", [=] { return rs_set_collision_class2(k, 3, 1); }, 1002},
      {"collision_recover", [=] { return rs_collision_recover(k); }, 1002},
      {"is_have_real_robot", [=] { return rs_is_have_real_robot(k, &p->flag); }, 1002},
      {"set_robot_pelk_stop", [=] { return rs_set_robot_pelk_stop(k, 1); }, 1002},
      {"project_startup", [=] { return rs_project_startup(k); }, 1},
      {"project_stop", [=] { return rs_project_stop(k); }, 1},
      {"set_client_status_stop", [=] { return rs_set_client_status_stop(k); }, 1002},
      {"set_client_status_run", [=] { return rs_set_client_status_run(k); }, 1002},
      {"set_client_status_pause", [=] { return rs_set_client_status_pause(k); }, 1002},
      {"set_client_status_continue", [=] { return rs_set_client_status_continue(k); }, 1002},
      {"get_current_waypoint", [=] { return rs_get_current_waypoint(k, p->waypoint); }, 1002},
      {"get_joint_status", [=] { return rs_get_joint_status(k, p->status); }, 1002},
      {"get_diagnosis_info", [=] { return rs_get_diagnosis_info(k, &p->diagnosis); }, 1002},
      {"get_robot_end_speed", [=] { return rs_get_robot_end_speed(k, &p->speed); }, 1002},
      {"get_device_info", [=] { return rs_get_device_info(k, &p->info); }, 1002},
      {"get_realtime_force_data", [=] { return rs_get_realtime_force_data(k, p->values); }, 1002},
      {"get_robot_safety_config", [=] { return rs_get_robot_safety_config(k, &p->safety); }, 1002},
      {"set_robot_safety_config", [=] { return rs_set_robot_safety_config(k, &p->safety); }, 1002},
      {"get_robot_safety_status", [=] { return rs_get_robot_safety_status(k, &p->pelk); }, 1002},
      {"enable_regulate_speed_mode", [=] { return rs_enable_regulate_speed_mode(k, false); }, 1002},
      {"get_regulate_speed_param", [=] { return rs_get_regulate_speed_param(k, &p->regulate); },
       1002},
      {"set_regulate_speed_param", [=] { return rs_set_regulate_speed_param(k, &p->regulate); },
       1002},
      {"set_robot_joint_motion_range",
       [=] { return rs_set_robot_joint_motion_range(k, p->pairs, true); }, 1002},
      {"get_socket_status", [=] { return rs_get_socket_status(k, &p->flag); }, 1002},
      {"get_gravity_component", [=] { return rs_get_gravity_component(k, &p->gravity); }, 1002},
      {"exit_reduce_mode", [=] { return rs_exit_reduce_mode(k); }, 1},
      {"enter_reduce_mode", [=] { return rs_enter_reduce_mode(k); }, 1},
      {"get_robot_joints_parameter", [=] { return rs_get_robot_joints_parameter(k, &p->joints); },
       1002},
      {"set_robot_joints_parameter", [=] { return rs_set_robot_joints_parameter(k, &p->joints); },
       1002},
      {"get_robot_base_parameters", [=] { return rs_get_robot_base_parameters(k, &p->base); },
       1002},
      {"set_robot_base_parameters", [=] { return rs_set_robot_base_parameters(k, &p->base); },
       1002},
      {"get_robot_recognition_param",
       [=] { return rs_get_robot_recognition_param(k, 0, &p->recognition); }, 1002},
      {"set_robot_recognition_param",
       [=] { return rs_set_robot_recognition_param(k, &p->recognition); }, 1002},
      {"get_robot_refresh_robot_arm_paramter",
       [=] { return rs_get_robot_refresh_robot_arm_paramter(k); }, 1002},
      {"enable_force_control_mode", [=] { return rs_enable_force_control_mode(k, true); }, 1002},
      {"set_force_control_mode_explore_force_param",
       [=] { return rs_set_force_control_mode_explore_force_param(k, 1.0, 2.0); }, 1002},
      {"get_force_control_mode_explore_force_param",
       [=] {
         return rs_get_force_control_mode_explore_force_param(k, &p->values[0], &p->values[1]);
       },
       1002},
      {"move_cached_track", [=] { return rs_move_cached_track(k); }, 1002},
      {"parse_roadpoint_file_and_cache_result",
       [=] {
         return rs_parse_roadpoint_file_and_cache_result(k, "p", p->values, &p->tool, p->waypoint);
       },
       1002},
      {"parse_file_as_roadpoint_collection",
       [=] {
         // Capacity and array length must agree; if the waypoint array in Outputs shrinks, the 4
         // here has to shrink with it.
         return rs_parse_file_as_roadpoint_collection(k, "p", ns::POSITION_ORIENTATION_TYPE_0,
                                                      p->values, &p->tool, p->waypoint, 4,
                                                      &p->count);
       },
       1002},
  };
}

// Valid pointers go with the unknown handle, so no row can be answered by a null check instead.
TEST_F(ServiceCapiState, UnknownHandleAnswersWithoutARequest) {
  Outputs outputs{};
  const std::vector<Row> rows = everyFunction(static_cast<uint16_t>(h + 1), outputs);
  // A fixed count, so that a row lost from the table while editing fails the test instead of
  // quietly reducing what it covers.
  ASSERT_EQ(rows.size(), 45u);
  for (const auto& r : rows) EXPECT_EQ(r.call(), r.expected) << r.what;
  // On a failure the dump shows which request got through.
  EXPECT_TRUE(sim.requests().empty()) << sim.requests().dump();
}

// Most rows expect 1003 from the null check. The exceptions show where null is let through to the
// service: the joint status answers -1, and the last two rows reach the plain 30000 answer.
TEST_F(ServiceCapiState, NullPointersAnswer1003WithoutARequest) {
  ns::ToolInEndDesc tool{};
  ns::wayPoint_S waypoints[2];
  // A known pattern in the whole array makes any write by a refused call visible, padding
  // included.
  std::memset(waypoints, 0x5A, sizeof waypoints);
  double value = 0;
  // A count of entries cannot be negative, so -7 can only be the untouched start value.
  int count = -7;
  const char* const path = "track.txt";
  const auto kind = ns::POSITION_ORIENTATION_TYPE_0;
  // Functions with several required pointers get one row for each, with the remaining arguments
  // valid. The rows with a path show that the refusal does not depend on what the file holds.
  const Row rows[] = {
      {"state", [&] { return rs_get_robot_state(h, nullptr); }, 1003},
      {"work mode", [&] { return rs_get_work_mode(h, nullptr); }, 1003},
      {"collision class", [&] { return rs_get_collision_class(h, nullptr); }, 1003},
      {"real robot", [&] { return rs_is_have_real_robot(h, nullptr); }, 1003},
      {"waypoint", [&] { return rs_get_current_waypoint(h, nullptr); }, 1003},
      {"joint status keeps the service's answer", [&] { return rs_get_joint_status(h, nullptr); },
       -1},
      {"diagnosis", [&] { return rs_get_diagnosis_info(h, nullptr); }, 1003},
      {"end speed", [&] { return rs_get_robot_end_speed(h, nullptr); }, 1003},
      {"device info", [&] { return rs_get_device_info(h, nullptr); }, 1003},
      {"get safety config", [&] { return rs_get_robot_safety_config(h, nullptr); }, 1003},
      {"set safety config", [&] { return rs_set_robot_safety_config(h, nullptr); }, 1003},
      {"safety status", [&] { return rs_get_robot_safety_status(h, nullptr); }, 1003},
      {"get regulate", [&] { return rs_get_regulate_speed_param(h, nullptr); }, 1003},
      {"set regulate", [&] { return rs_set_regulate_speed_param(h, nullptr); }, 1003},
      {"motion range", [&] { return rs_set_robot_joint_motion_range(h, nullptr, true); }, 1003},
      {"socket status", [&] { return rs_get_socket_status(h, nullptr); }, 1003},
      {"gravity", [&] { return rs_get_gravity_component(h, nullptr); }, 1003},
      {"get joints parameter", [&] { return rs_get_robot_joints_parameter(h, nullptr); }, 1003},
      {"set joints parameter", [&] { return rs_set_robot_joints_parameter(h, nullptr); }, 1003},
      {"get base parameters", [&] { return rs_get_robot_base_parameters(h, nullptr); }, 1003},
      {"set base parameters", [&] { return rs_set_robot_base_parameters(h, nullptr); }, 1003},
      {"get recognition", [&] { return rs_get_robot_recognition_param(h, 1, nullptr); }, 1003},
      {"set recognition", [&] { return rs_set_robot_recognition_param(h, nullptr); }, 1003},
      {"explore force",
       [&] { return rs_get_force_control_mode_explore_force_param(h, nullptr, &value); }, 1003},
      {"explore distance",
       [&] { return rs_get_force_control_mode_explore_force_param(h, &value, nullptr); }, 1003},
      {"cache path",
       [&] {
         return rs_parse_roadpoint_file_and_cache_result(h, nullptr, &value, &tool, waypoints);
       },
       1003},
      {"cache tool",
       [&] {
         return rs_parse_roadpoint_file_and_cache_result(h, path, &value, nullptr, waypoints);
       },
       1003},
      {"cache waypoint",
       [&] { return rs_parse_roadpoint_file_and_cache_result(h, path, &value, &tool, nullptr); },
       1003},
      {"collection path",
       [&] {
         return rs_parse_file_as_roadpoint_collection(h, nullptr, kind, &value, &tool, waypoints, 2,
                                                      &count);
       },
       1003},
      {"collection tool",
       [&] {
         return rs_parse_file_as_roadpoint_collection(h, path, kind, &value, nullptr, waypoints, 2,
                                                      &count);
       },
       1003},
      {"collection array",
       [&] {
         return rs_parse_file_as_roadpoint_collection(h, path, kind, &value, &tool, nullptr, 2,
                                                      &count);
       },
       1003},
      {"collection count",
       [&] {
         return rs_parse_file_as_roadpoint_collection(h, path, kind, &value, &tool, waypoints, 2,
                                                      nullptr);
       },
       1003},
      {"collection negative capacity",
       [&] {
         // A negative capacity is refused like a null pointer. The capacity of 0 in the last row
         // is accepted and gets the service's own answer.
         return rs_parse_file_as_roadpoint_collection(h, path, kind, &value, &tool, waypoints, -1,
                                                      &count);
       },
       1003},
      // Pointers that neither the function nor the service reads may be null.
      {"force data is not read", [&] { return rs_get_realtime_force_data(h, nullptr); }, 30000},
      {"reference joints are not read",
       [&] {
         return rs_parse_file_as_roadpoint_collection(h, path, kind, nullptr, &tool, waypoints, 0,
                                                      &count);
       },
       30000},
  };
  for (const auto& r : rows) EXPECT_EQ(r.call(), r.expected) << r.what;
  EXPECT_TRUE(sim.requests().empty()) << sim.requests().dump();
  // The rows share count and the waypoint array, so these two checks at the end cover all of the
  // file calls at once.
  EXPECT_EQ(count, -7);
  EXPECT_TRUE(allBytes(waypoints, 0x5A));
}

// Each function reaches its own service operation: the requests it makes and
// the result it hands back.
TEST_F(ServiceCapiState, EachFunctionForwardsToItsOperation) {
  // The words and numbers are chosen per method. Stop answers 5, pause 6, resume 8 and the unlock
  // 17, so a function wired to a neighbour's operation gives the wrong result as well as the wrong
  // request name.
  answer("RuntimeMachine.getStatus", "Paused");
  answer("RuntimeMachine.start", 0);
  answer("RuntimeMachine.stop", 5);
  answer("RuntimeMachine.pause", 6);
  answer("RuntimeMachine.resume", 8);
  answer("rob1.RobotManage.isSimulationEnabled", true);
  answer("rob1.RobotManage.setSim", 0);
  answer("rob1.RobotConfig.getCollisionLevel", 9);
  answer("rob1.RobotConfig.setCollisionLevel", 0);
  answer("rob1.RobotManage.setUnlockProtectiveStop", 17);
  // The arm-presence row reads "Disconnected" once; the diagnosis "Running".
  sim.script("rob1.RobotState.getRobotModeType", json::array({{{"result", "Disconnected"}}}));
  // The four answers that follow make up a waypoint. With a zero tool offset and the unit
  // quaternion, the position of the kinematics answer should come through as it is, so x is
  // expected to be 1.
  answer("rob1.RobotState.getJointPositions", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
  answer("rob1.RobotAlgorithm.forwardKinematics", json::array({{1, 2, 3, 0, 0, 0}, 0}));
  answer("rob1.RobotConfig.getTcpOffset", {0, 0, 0, 0, 0, 0});
  answer("Math.rpyToQuaternion", {1, 0, 0, 0});
  answer("rob1.RobotState.getRobotCurrent", 2.5);
  answer("rob1.RobotState.getRobotVoltage", 48.0);
  // The fraction is there on purpose: the record holds whole degrees, and 41.9 must become 41 by
  // truncation, not 42.
  answer("rob1.RobotState.getControlBoxTemperature", 41.9);
  answer("rob1.RobotState.getSafetyModeType", "Normal");
  answer("rob1.RobotState.isPowerOn", true);
  // This standing answer takes over once the scripted "Disconnected" has been used. The
  // arm-presence row must therefore run before the diagnosis row; the other way round, each would
  // read the other's mode.
  answer("rob1.RobotState.getRobotModeType", "Running");
  answer("rob1.RobotConfig.getRobotType", "Q6");
  answer("rob1.RobotConfig.getRobotSubType", "B");
  answer("rob1.RobotState.getJointFirmwareVersions", {1, 2, 3, 4, 5, 6});
  answer("rob1.RobotState.getJointHardwareVersions", {1, 2, 3, 4, 5, 6});
  answer("rob1.RobotState.getToolFirmwareVersion", 7);
  answer("rob1.RobotState.getToolHardwareVersion", 8);
  answer("rob1.RobotConfig.confirmSafetyParameters", 0);
  answer("rob1.RobotManage.setOperationalMode", 0);

  // The start values differ from the results expected at the end: Stopped against Paused, real
  // against simulator, true against false for the arm. An output that was never written is caught
  // that way.
  ns::RobotState state = ns::RobotStopped;
  ns::RobotWorkMode mode = ns::RobotModeReal;
  int level = -1;
  bool exists = true;
  bool socket = false;
  ns::wayPoint_S waypoint{};
  ns::RobotDiagnosis diagnosis{};
  ns::RobotDevInfo info{};
  ns::RobotSafetyConfig safety{};
  safety.operationalMode = 2;
  ns::PelkSafetyStatus pelk;
  // The safety status answers 30000, and its record must come back without a single changed byte.
  std::memset(&pelk, 0x5A, sizeof pelk);
  ns::RobotGravityComponent gravity{};
  double force = 1.5, distance = 2.5, data[6] = {};
  ns::ToolInEndDesc tool{};
  ns::wayPoint_S out[2];
  int count = -7;
  const auto kind = ns::POSITION_ORIENTATION_TYPE_0;

  // Rows with an empty list answer from the service alone. Among them are the calls that answer
  // 30000, but also some that answer 0, such as switching regulate mode off or reading the socket
  // status. Pelk stop takes only 1 and 0 here: 1 stops, 0 starts, and 9 answers -1 without sending
  // anything.
  const struct {
    const char* what;
    std::function<int()> call;
    int expected;
    Strings methods;
  } rows[] = {
      {"state", [&] { return rs_get_robot_state(h, &state); }, 0, {"RuntimeMachine.getStatus"}},
      {"work mode",
       [&] { return rs_get_work_mode(h, &mode); },
       0,
       {"rob1.RobotManage.isSimulationEnabled"}},
      {"set work mode",
       [&] { return rs_set_work_mode(h, ns::RobotModeReal); },
       0,
       {"rob1.RobotManage.setSim"}},
      {"collision class",
       [&] { return rs_get_collision_class(h, &level); },
       0,
       {"rob1.RobotConfig.getCollisionLevel"}},
      {"set collision class",
       [&] { return rs_set_collision_class(h, 4); },
       0,
       {"rob1.RobotConfig.setCollisionLevel"}},
      {"recover",
       [&] { return rs_collision_recover(h); },
       17,
       {"rob1.RobotManage.setUnlockProtectiveStop"}},
      {"real robot",
       [&] { return rs_is_have_real_robot(h, &exists); },
       0,
       {"rob1.RobotState.getRobotModeType"}},
      {"pelk stop 1", [&] { return rs_set_robot_pelk_stop(h, 1); }, 5, {"RuntimeMachine.stop"}},
      {"pelk stop 0", [&] { return rs_set_robot_pelk_stop(h, 0); }, 0, {"RuntimeMachine.start"}},
      {"pelk stop 9", [&] { return rs_set_robot_pelk_stop(h, 9); }, -1, {}},
      {"client stop", [&] { return rs_set_client_status_stop(h); }, 5, {"RuntimeMachine.stop"}},
      {"client run", [&] { return rs_set_client_status_run(h); }, -1, {}},
      {"client pause", [&] { return rs_set_client_status_pause(h); }, 6, {"RuntimeMachine.pause"}},
      {"client continue",
       [&] { return rs_set_client_status_continue(h); },
       8,
       {"RuntimeMachine.resume"}},
      {"waypoint",
       [&] { return rs_get_current_waypoint(h, &waypoint); },
       0,
       {"rob1.RobotState.getJointPositions", "rob1.RobotAlgorithm.forwardKinematics",
        "rob1.RobotConfig.getTcpOffset", "Math.rpyToQuaternion"}},
      {"diagnosis", [&] { return rs_get_diagnosis_info(h, &diagnosis); }, 0, kDiagnosisMethods},
      {"device info",
       [&] { return rs_get_device_info(h, &info); },
       0,
       {"rob1.RobotConfig.getRobotType", "rob1.RobotConfig.getRobotSubType",
        "rob1.RobotState.getJointFirmwareVersions", "rob1.RobotState.getJointHardwareVersions",
        "rob1.RobotState.getToolFirmwareVersion", "rob1.RobotState.getToolHardwareVersion"}},
      {"set safety config",
       [&] { return rs_set_robot_safety_config(h, &safety); },
       0,
       {"rob1.RobotConfig.confirmSafetyParameters", "rob1.RobotManage.setOperationalMode"}},
      {"regulate off", [&] { return rs_enable_regulate_speed_mode(h, false); }, 0, {}},
      {"force data", [&] { return rs_get_realtime_force_data(h, data); }, 30000, {}},
      {"get safety config", [&] { return rs_get_robot_safety_config(h, &safety); }, 30000, {}},
      {"safety status", [&] { return rs_get_robot_safety_status(h, &pelk); }, 30000, {}},
      {"socket", [&] { return rs_get_socket_status(h, &socket); }, 0, {}},
      {"gravity", [&] { return rs_get_gravity_component(h, &gravity); }, 30000, {}},
      {"exit reduce", [&] { return rs_exit_reduce_mode(h); }, 0, {}},
      {"enter reduce", [&] { return rs_enter_reduce_mode(h); }, 0, {}},
      {"refresh", [&] { return rs_get_robot_refresh_robot_arm_paramter(h); }, 30000, {}},
      {"force mode", [&] { return rs_enable_force_control_mode(h, true); }, 30000, {}},
      {"set explore",
       [&] { return rs_set_force_control_mode_explore_force_param(h, 1, 2); },
       30000,
       {}},
      {"get explore",
       [&] { return rs_get_force_control_mode_explore_force_param(h, &force, &distance); },
       30000,
       {}},
      {"cached track", [&] { return rs_move_cached_track(h); }, 30000, {}},
      {"cache file",
       [&] { return rs_parse_roadpoint_file_and_cache_result(h, "p", data, &tool, out); },
       30000,
       {}},
      {"collection",
       [&] {
         return rs_parse_file_as_roadpoint_collection(h, "p", kind, data, &tool, out, 2, &count);
       },
       30000,
       {}},
  };
  for (const auto& r : rows) {
    // Cleared per row, so that the list compared below belongs to this call alone. The canned
    // answers stay in place.
    sim.command({{"cmd", "clear"}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.call(), r.expected) << r.what;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(methods(), r.methods) << r.what;
  }
  EXPECT_EQ(state, ns::RobotPaused);
  EXPECT_EQ(mode, ns::RobotModeSimulator);
  EXPECT_EQ(level, 9);
  // Follows from the one scripted "Disconnected" answer; the later "Running" must not have been
  // used for it.
  EXPECT_FALSE(exists);
  EXPECT_TRUE(socket);
  // The tolerance leaves room for the rounding of the pose arithmetic, while the joint angle below
  // is passed through and can be compared exactly.
  EXPECT_NEAR(waypoint.position.x, 1.0, 1e-12);
  EXPECT_EQ(waypoint.jointAngles[5], 0.6);
  EXPECT_EQ(diagnosis.robotCurrent, 2.5f);
  EXPECT_EQ(diagnosis.controlBoxTemperature, 41);
  EXPECT_EQ(diagnosis.armActive, 1);
  EXPECT_STREQ(info.robotType, "Q6");
  EXPECT_TRUE(allBytes(pelk, 0x5A));
  // The force, the distance and the count were offered to calls that answered 30000, so they must
  // still hold their start values.
  EXPECT_EQ(force, 1.5);
  EXPECT_EQ(distance, 2.5);
  EXPECT_EQ(count, -7);
}

// The four record types are set and read back through the C interface. They live in the context's
// own cache, so the simulator sees nothing.
TEST_F(ServiceCapiState, CachedRecordsRoundTripWithoutARequest) {
  ns::RegulateSpeedModeParamConfig_t regulate, regulateOut;
  ns::RobotJointsParameter joints, jointsOut;
  ns::RobotBaseParameters base, baseOut;
  ns::RobotRecongnitionParam recognition, recognitionOut;
  // Each record has a fill byte of its own, so two caches that were mixed up could not both read
  // back correctly. The output records start at zero, which is none of the patterns, so a getter
  // that copies nothing fails.
  std::memset(&regulate, 0x11, sizeof regulate);
  std::memset(&joints, 0x22, sizeof joints);
  std::memset(&base, 0x33, sizeof base);
  std::memset(&recognition, 0x44, sizeof recognition);
  std::memset(&regulateOut, 0, sizeof regulateOut);
  std::memset(&jointsOut, 0, sizeof jointsOut);
  std::memset(&baseOut, 0, sizeof baseOut);
  std::memset(&recognitionOut, 0, sizeof recognitionOut);

  EXPECT_EQ(rs_set_regulate_speed_param(h, &regulate), 0);
  EXPECT_EQ(rs_get_regulate_speed_param(h, &regulateOut), 0);
  // Comparing every byte catches a field missing from a copy without naming the fields here, and
  // it needs no update when a field is added.
  EXPECT_TRUE(allBytes(regulateOut, 0x11));
  EXPECT_EQ(rs_set_robot_joints_parameter(h, &joints), 0);
  EXPECT_EQ(rs_get_robot_joints_parameter(h, &jointsOut), 0);
  EXPECT_TRUE(allBytes(jointsOut, 0x22));
  EXPECT_EQ(rs_set_robot_base_parameters(h, &base), 30000);  // kept all the same
  EXPECT_EQ(rs_get_robot_base_parameters(h, &baseOut), 0);
  EXPECT_TRUE(allBytes(baseOut, 0x33));
  EXPECT_EQ(rs_set_robot_recognition_param(h, &recognition), 0);
  // The record was stored without this number, and 77 still returns it: the argument does not
  // select among the cached records.
  EXPECT_EQ(rs_get_robot_recognition_param(h, 77, &recognitionOut), 0);
  EXPECT_TRUE(allBytes(recognitionOut, 0x44));
  EXPECT_TRUE(sim.requests().empty());
}

// The answer code alone would suggest that nothing happened. The test fixes that the twelve limits
// are stored even though the call answers 10001, so a caller cannot take the code as a rollback.
TEST_F(ServiceCapiState, JointMotionRangeIsKeptDespiteItsAnswer) {
  // The pairs are mostly asymmetric, so minimum and maximum cannot be exchanged unnoticed, and no
  // two joints share the same pair.
  const double pairs[6][2] = {{-1.5, 1.5}, {-2.25, 2.0}, {-3.0, 3.125},
                              {-4.0, 0.5}, {-0.25, 5.0}, {-180.0, 180.0}};
  EXPECT_EQ(rs_set_robot_joint_motion_range(h, pairs, true), 10001);
  ns::JointRangeOfMotion range{};
  range.enable = false;
  // Reads through the service object behind the handle, which shows what was really kept and not
  // only what the C call reported.
  ASSERT_EQ(rs::rs_find_context(h)->robotServiceGetJointRangeOfMotion(range), 0);
  EXPECT_FALSE(range.enable);
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(range.rangeValues[j].minValue, pairs[j][0]) << j;
    EXPECT_EQ(range.rangeValues[j].maxValue, pairs[j][1]) << j;
  }
  EXPECT_TRUE(sim.requests().empty());
}

// a | (b << 5) on unsigned bits. Under the sanitizer tree a signed shift of a
// negative b would be reported and fail the test.
TEST_F(ServiceCapiState, CollisionClass2ShiftsTheUnsignedBits) {
  answer("rob1.RobotConfig.setCollisionLevel", 0);
  // Traced: 3 | (1 << 5) is 3 | 32 = 35, and 31 | 64 = 95. For b = -1 the shifted bits are those
  // of -32, and with 3 set they read -29. INT_MIN loses its only bit, which leaves 5, while 1 <<
  // 26 moves up to the sign bit and gives INT_MIN.
  const struct {
    int a, b, level;
  } rows[] = {{3, 1, 35},  {0, 0, 0},   {31, 2, 95},     {3, -1, -29},
              {-1, 0, -1}, {6, 3, 102}, {5, INT_MIN, 5}, {0, 1 << 26, INT_MIN}};
  for (const auto& r : rows) {
    // The check below accepts exactly one recorded request, so the previous row's must be gone.
    sim.command({{"cmd", "clear"}});
    EXPECT_EQ(rs_set_collision_class2(h, r.a, r.b), 0) << r.a << " " << r.b;
    // The whole params object is compared, so an additional parameter would fail the row just like
    // a wrong level.
    EXPECT_EQ(paramsOfOnly("rob1.RobotConfig.setCollisionLevel"), json({{"level", r.level}}))
        << r.a << " " << r.b;
  }
}

// These two functions reduce the result to a yes or no: 0 stays 0, and a positive code, a negative
// code or a remote error becomes 1. The original code is not available to the caller.
TEST_F(ServiceCapiState, ProjectStartupAndStopAnswerZeroOrOne) {
  const struct {
    const char* what;
    int (*call)(uint16_t);
    const char* method;
    // Holds the complete simulator action, not just a result, because one row has to answer with a
    // JSON-RPC error object.
    json action;
    int expected;
  } rows[] = {
      {"start 0", rs_project_startup, "RuntimeMachine.start", {{"result", 0}}, 0},
      {"start 7", rs_project_startup, "RuntimeMachine.start", {{"result", 7}}, 1},
      {"start -1", rs_project_startup, "RuntimeMachine.start", {{"result", -1}}, 1},
      {"start error",
       rs_project_startup,
       "RuntimeMachine.start",
       {{"error", {{"code", -32000}, {"message", "no"}}}},
       1},
      {"stop 0", rs_project_stop, "RuntimeMachine.stop", {{"result", 0}}, 0},
      {"stop 5", rs_project_stop, "RuntimeMachine.stop", {{"result", 5}}, 1},
  };
  for (const auto& r : rows) {
    sim.command({{"cmd", "clear"}});
    sim.setAction(r.method, r.action);
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.call(h), r.expected) << r.what;
    testing::internal::GetCapturedStderr();
    // Exactly one request, also in the rows that fail: a failed start is not tried again.
    EXPECT_EQ(methods(), Strings{r.method}) << r.what;
  }
}

// Eight remote lists, one per quantity with a value per joint, have to be turned into six records,
// one per joint with eight quantities.
TEST_F(ServiceCapiState, JointStatusFillsSixPackedRecords) {
  // The eight bases line up with the eight methods by index. The value sent is base plus joint
  // index, so method 3 and the joint at index 2 give 48.5 + 2 = 50.5. The fractions show whether a
  // field is truncated or kept.
  const double base[8] = {2.7, 0.5, 0.1, 48.5, 30.25, -6.9, 0.75, 1.5};
  for (int m = 0; m < 8; ++m) {
    json values = json::array();
    for (int j = 0; j < 6; ++j) values.push_back(base[m] + j);
    answer(kStatusMethods[m], values);
  }
  // The function knows only a pointer and has to stop after six records. A loop or copy that runs
  // one too far lands in this extra element and not in foreign memory.
  ns::JointStatus status[7];  // the seventh is a sentinel
  std::memset(status, 0xAB, sizeof status);
  EXPECT_EQ(rs_get_joint_status(h, status), 0);
  // Fixes the order of the eight reads as well as their names.
  EXPECT_EQ(methods(), kStatusMethods);
  for (int j = 0; j < 6; ++j) {
    // Integer fields drop the fraction: 2.7 is stored as 2, not rounded to 3.
    EXPECT_EQ(status[j].actualCurrent, static_cast<int>(2.7 + j)) << j;
    EXPECT_EQ(status[j].actualSpeed, static_cast<int>(0.5 + j)) << j;
    EXPECT_EQ(status[j].actualPosition, static_cast<float>(0.1 + j)) << j;
    EXPECT_EQ(status[j].voltage, static_cast<float>(48.5 + j)) << j;
    EXPECT_EQ(status[j].temperature, static_cast<float>(30.25 + j)) << j;
    // The negative base shows the direction of the cut: -6.9 becomes -6, towards zero, where
    // rounding down would give -7.
    EXPECT_EQ(status[j].targetCurrent, static_cast<int>(-6.9 + j)) << j;
    EXPECT_EQ(status[j].targetSpeed, static_cast<float>(0.75 + j)) << j;
    EXPECT_EQ(status[j].targetPosition, static_cast<float>(1.5 + j)) << j;
    // No remote value belongs to this field, so its two bytes must still hold the fill pattern. A
    // function that cleared the records first would fail here.
    EXPECT_EQ(status[j].spare, 0xABAB) << j;
  }
  EXPECT_TRUE(allBytes(status[6], 0xAB));
}

// The end speed has no request of its own. The call runs the complete diagnosis sequence, so all
// of its methods need an answer, and a failure in any one of them decides the result.
TEST_F(ServiceCapiState, EndSpeedIsZeroAfterADiagnosisAndUntouchedOnAFailure) {
  answer("rob1.RobotState.getRobotCurrent", 2.5);
  answer("rob1.RobotState.getRobotVoltage", 48.0);
  answer("rob1.RobotState.getControlBoxTemperature", 40.0);
  answer("rob1.RobotState.getSafetyModeType", "Normal");
  answer("rob1.RobotState.isPowerOn", true);
  answer("rob1.RobotState.getRobotModeType", "Running");
  // A start value other than zero, so that the zero expected below proves a write.
  float speed = 7.5f;
  EXPECT_EQ(rs_get_robot_end_speed(h, &speed), 0);
  EXPECT_EQ(speed, 0.0f);
  EXPECT_EQ(methods(), kDiagnosisMethods);

  // The connection is closed at one of the diagnosis requests instead of being answered. The call
  // must then report 10007 and may not write the zero it delivers on success.
  sim.setAction("rob1.RobotState.getRobotVoltage", {{"after", "close"}});
  // Set again because the successful call has just written zero, and that would hide an unwanted
  // write.
  speed = 7.5f;
  testing::internal::CaptureStderr();
  EXPECT_EQ(rs_get_robot_end_speed(h, &speed), 10007);
  // The failure is reported in a single line on standard error; the number is checked so that it
  // is neither silent nor logged twice.
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(speed, 7.5f);
}

TEST_F(ServiceCapiState, TransportFailureOnAStateReadLeavesTheOutput) {
  sim.setAction("RuntimeMachine.getStatus", {{"after", "close"}});
  // Paused is not the enum's answer to a failure but a marker: whatever the caller had in the
  // variable before has to be there afterwards.
  ns::RobotState state = ns::RobotPaused;
  testing::internal::CaptureStderr();
  EXPECT_EQ(rs_get_robot_state(h, &state), 10007);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(state, ns::RobotPaused);
}

// The simulator's serve mode, which a first C program tries: the state calls
// it makes after rs_login answer 0 (made from C), and so does a joint move
// with its wait.
TEST(ServiceCapiServeMode, FirstProgramStateCallsAnswerZero) {
  // This test has no fixture, so it starts its own simulator and empties the context table itself
  // at both ends. No answers are prepared: the serve mode has to supply them.
  SimProcess sim({"--serve", "--base", "0"});
  ASSERT_EQ(rs_uninitialize(), 0);
  uint16_t h = 0;
  ASSERT_EQ(rs_create_context(&h), 0);
  ASSERT_EQ(rs_login(h, "127.0.0.1", sim.basePort()), 0);
  const char* names[32] = {};
  int results[32] = {};
  // The count is checked against the array size before it is used as a loop bound, and against
  // zero, since an empty run would otherwise pass without testing anything.
  const int n = firstProgramStateCalls(h, names, results, 32);
  ASSERT_GT(n, 0);
  ASSERT_LE(n, 32);
  for (int i = 0; i < n; ++i) EXPECT_EQ(results[i], 0) << names[i];

  // Starts as Running, the opposite of the expected answer, so a call that answers 0 without
  // writing would be noticed.
  ns::RobotState state = ns::RobotRunning;
  EXPECT_EQ(rs_get_robot_state(h, &state), 0);
  EXPECT_EQ(state, ns::RobotStopped);  // no program runs
  ns::RobotDevInfo device{};
  EXPECT_EQ(rs_get_device_info(h, &device), 0);
  EXPECT_STREQ(device.robotType, "vorn_q6");
  // Settings read back.
  ns::RobotWorkMode mode = ns::RobotModeReal;
  // The output variable holds the real mode beforehand and the tool supply below starts at 0 V, so
  // both values read back must come from the calls that set them.
  EXPECT_EQ(rs_set_work_mode(h, ns::RobotModeSimulator), 0);
  EXPECT_EQ(rs_get_work_mode(h, &mode), 0);
  EXPECT_EQ(mode, ns::RobotModeSimulator);
  ns::ToolPowerType supply = ns::OUT_0V;
  EXPECT_EQ(rs_set_tool_power_type(h, ns::OUT_12V), 0);
  EXPECT_EQ(rs_get_tool_power_type(h, &supply), 0);
  EXPECT_EQ(supply, ns::OUT_12V);
  ns::wayPoint_S wp{};
  ASSERT_EQ(rs_get_current_waypoint(h, &wp), 0);
  const ns::JointVelcAccParam speed = {{3.0, 3.0, 3.0, 3.0, 3.0, 3.0}};
  ASSERT_EQ(rs_set_global_joint_maxvelc(h, &speed), 0);
  double target[6];
  // The target is built from the present position, so only the first joint travels, by 0.05 rad,
  // and the move stays short.
  for (int i = 0; i < 6; ++i) target[i] = wp.jointAngles[i];
  target[0] += 0.05;
  // With true the call returns only after arrival. The position read next can therefore be
  // compared closely with the target and needs no polling.
  EXPECT_EQ(rs_move_joint(h, target, true), 0);
  ASSERT_EQ(rs_get_current_waypoint(h, &wp), 0);
  EXPECT_NEAR(wp.jointAngles[0], target[0], 1e-9);
  EXPECT_EQ(rs_uninitialize(), 0);
}

// An arrival wait has no time limit of its own; a second context (its own
// connections) can end it by stopping the move, and the wait then answers 0.
TEST(ServiceCapiServeMode, SecondContextStopsAMoveAnotherOneWaitsFor) {
  SimProcess sim({"--serve", "--base", "0"});
  ASSERT_EQ(rs_uninitialize(), 0);
  // Two logins to the same simulator. The first context is occupied by its wait, so the stop has
  // to go through the second.
  uint16_t mover = 0, stopper = 0;
  ASSERT_EQ(rs_create_context(&mover), 0);
  ASSERT_EQ(rs_create_context(&stopper), 0);
  ASSERT_EQ(rs_login(mover, "127.0.0.1", sim.basePort()), 0);
  ASSERT_EQ(rs_login(stopper, "127.0.0.1", sim.basePort()), 0);
  ns::wayPoint_S start{};
  ASSERT_EQ(rs_get_current_waypoint(mover, &start), 0);
  double target[6];
  for (int i = 0; i < 6; ++i) target[i] = start.jointAngles[i];
  target[0] += 3.0;  // at the simulator's 1 rad/s: 4.5 s
  // std::launch::async forces a thread of its own; a deferred call would not begin until get().
  // The closure refers to target, which is declared earlier and so outlives the future. If an
  // assertion ends the test early, the future's destructor still waits for the move to finish.
  auto waited = std::async(std::launch::async, [&] { return rs_move_joint(mover, target, true); });
  ns::wayPoint_S now{};
  // Waits until the first joint has moved by more than 0.01 rad. A stop sent before the move had
  // begun would prove nothing about ending a wait.
  ASSERT_TRUE(zudiro_test::eventually([&] {
    return rs_get_current_waypoint(stopper, &now) == 0 &&
           now.jointAngles[0] > start.jointAngles[0] + 0.01;
  }));
  const auto stoppedAt = std::chrono::steady_clock::now();
  EXPECT_EQ(rs_move_stop(stopper), 0);
  // Asserted before get(), which would block without a limit. The full move would need about 4.5
  // s, so being ready within 3 s of the stop points to the stop and not to an arrival.
  ASSERT_EQ(waited.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  // The waiting call does not report that it was cut short: a stopped move answers 0 like one that
  // arrived. A caller who needs to know has to read the position.
  EXPECT_EQ(waited.get(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(3));
  ASSERT_EQ(rs_get_current_waypoint(stopper, &now), 0);
  // Half a radian of margin is far more than any arrival tolerance, so this cannot be mistaken for
  // a finished move.
  EXPECT_LT(now.jointAngles[0], target[0] - 0.5);  // stopped short of the target
  EXPECT_EQ(rs_uninitialize(), 0);
}

}  // namespace

}  // namespace test_service_capi_state
