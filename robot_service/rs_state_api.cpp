// The rs_ functions of state, run control, joint data, diagnosis, safety,
// regulate-speed mode and parameter caches: each one forwarding statement
// through the call boundary (rs_boundary.h).

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"

namespace ns = vorn_robot_namespace;
namespace rs = kesh::robot_service;

namespace {

// a | (b << 5) on the unsigned bits: shifting a negative int left is
// undefined, and a caller may pass any b.
int collisionClassOf(int a, int b) {
  // The two values are OR-ed, not summed: a = 3, b = 1 gives 3 | 32 = 35, but a = 32, b = 1 stays
  // 32 because bit 5 is already set. A negative b sets the high bits, so a = 0, b = -1 gives -32.
  return static_cast<int>(static_cast<unsigned>(a) | (static_cast<unsigned>(b) << 5U));
}

}  // namespace

extern "C" {

// ---- program runner, work mode, collision -----------------------------------

int rs_get_robot_state(uint16_t handle, ns::RobotState* state) {
  // The pointer is listed again after the lambda so that the boundary can answer 1003 for null
  // before the lambda dereferences it. A function here that dereferences a caller's pointer must
  // list it this way; leaving it out would let a null reach the dereference.
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotCurrentState(*state); },
      state);
}

int rs_get_work_mode(uint16_t handle, ns::RobotWorkMode* mode) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotWorkMode(*mode); }, mode);
}

int rs_set_work_mode(uint16_t handle, ns::RobotWorkMode mode) {
  // The mode travels by value, so there is no pointer to list. It is forwarded unchecked, and the
  // service sorts out values other than 0 and 1.
  return rs::rsCall(handle,
                    [&](ServiceInterface& s) { return s.robotServiceSetRobotWorkMode(mode); });
}

int rs_get_collision_class(uint16_t handle, int* level) {
  return rs::rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceGetRobotCollisionCurrentService(*level); },
      level);
}

// The level is passed on as given, with no range check at this layer.
int rs_set_collision_class(uint16_t handle, int level) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetRobotCollisionClass(level); });
}

int rs_set_collision_class2(uint16_t handle, int a, int b) {
  // Going through rs_set_collision_class keeps the handle lookup and the result codes of both
  // setters the same.
  return rs_set_collision_class(handle, collisionClassOf(a, b));
}

int rs_collision_recover(uint16_t handle) {
  return rs::rsCall(handle, [](ServiceInterface& s) { return s.robotServiceCollisionRecover(); });
}

int rs_is_have_real_robot(uint16_t handle, bool* exists) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetIsRealRobotExist(*exists); },
      exists);
}

// The command byte goes to the service unfiltered. The start and stop functions below use the same
// service operation with a fixed 0 or 1.
int rs_set_robot_pelk_stop(uint16_t handle, uint8_t command) {
  return rs::rsCall(handle,
                    [&](ServiceInterface& s) { return s.robotServiceSetRobotPelkStop(command); });
}

int rs_project_startup(uint16_t handle) {
  // Two steps reduce the result to 0 or 1. The lambda turns any non-zero answer of the service
  // into 1, and the kRsEveryFailureIsOne policy does the same for failures raised outside the
  // lambda's own result, such as an unknown handle. With plain rsCall that handle would give 1002.
  return rs::rsCallWith(rs::kRsEveryFailureIsOne, handle, [](ServiceInterface& s) {
    return s.robotServiceSetRobotPelkStop(0) == 0 ? 0 : 1;
  });
}

int rs_project_stop(uint16_t handle) {
  // Same reduction to 0 or 1 as in rs_project_startup; only the command differs, 1 for stop.
  return rs::rsCallWith(rs::kRsEveryFailureIsOne, handle, [](ServiceInterface& s) {
    return s.robotServiceSetRobotPelkStop(1) == 0 ? 0 : 1;
  });
}

int rs_set_client_status_stop(uint16_t handle) {
  // Sends the same stop command as rs_project_stop, but through rsCall, so the caller sees the
  // service's own answer and 1002 for an unknown handle instead of a plain 1.
  return rs::rsCall(handle, [](ServiceInterface& s) { return s.robotServiceSetRobotPelkStop(1); });
}

int rs_set_client_status_run(uint16_t handle) {
  // The value 2 is neither the start (0) nor the stop (1) command, so the service turns it down. A
  // caller that wants to start the program uses rs_project_startup or rs_set_robot_pelk_stop with
  // 0.
  return rs::rsCall(handle, [](ServiceInterface& s) { return s.robotServiceSetRobotPelkStop(2); });
}

int rs_set_client_status_pause(uint16_t handle) {
  // Pause and resume use their own service operation with its own numbering: 1 pauses and 2
  // resumes. These values are not interchangeable with those of robotServiceSetRobotPelkStop,
  // where 1 stops the program.
  return rs::rsCall(handle, [](ServiceInterface& s) { return s.robotServiceSetRobotPelkPause(1); });
}

int rs_set_client_status_continue(uint16_t handle) {
  return rs::rsCall(handle, [](ServiceInterface& s) { return s.robotServiceSetRobotPelkPause(2); });
}

// ---- joint data, diagnosis, device ------------------------------------------

int rs_get_current_waypoint(uint16_t handle, ns::wayPoint_S* waypoint) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetCurrentWaypointInfo(*waypoint); },
      waypoint);
}

// The service answers a null array itself (-1), so the pointer is not a
// required one here.
int rs_get_joint_status(uint16_t handle, ns::JointStatus* status) {
  // The 6 tells the service how many records to fill, so the caller's array must hold at least
  // six. Its real size cannot be checked here.
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotJointStatus(status, 6); });
}

int rs_get_diagnosis_info(uint16_t handle, ns::RobotDiagnosis* diagnosis) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotDiagnosisInfo(*diagnosis); },
      diagnosis);
}

int rs_get_robot_end_speed(uint16_t handle, float* speed) {
  return rs::rsCall(
      handle,
      [&](ServiceInterface& s) {
        // The braces zero the record. The diagnosis query leaves endSpeed alone, so without them
        // the value copied out below would be indeterminate.
        ns::RobotDiagnosis diagnosis{};
        const int rc = s.robotServiceGetRobotDiagnosisInfo(diagnosis);
        // Copying only on success keeps the caller's value intact when the diagnosis fails, even
        // if the local record was partly filled by then.
        if (rc == 0) *speed = diagnosis.endSpeed;
        return rc;
      },
      speed);
}

int rs_get_device_info(uint16_t handle, ns::RobotDevInfo* info) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotDevInfoService(*info); },
      info);
}

// The unsupported service operation never reads the pointer: not required.
int rs_get_realtime_force_data(uint16_t handle, double* data) {
  return rs::rsCall(handle,
                    [&](ServiceInterface& s) { return s.robotServiceGetRealtimeForceData(data); });
}

// ---- safety, regulate-speed mode ----------------------------------------------

int rs_get_robot_safety_config(uint16_t handle, ns::RobotSafetyConfig* config) {
  // The operation is unsupported, yet the pointer stays required because the lambda dereferences
  // it to form the reference argument. Null therefore gives 1003, not 30000.
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotSafetyConfig(*config); },
      config);
}

int rs_set_robot_safety_config(uint16_t handle, const ns::RobotSafetyConfig* config) {
  // An input record needs the same null check as an output one, since it too is dereferenced in
  // the lambda.
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetRobotSafetyConfig(*config); },
      config);
}

int rs_get_robot_safety_status(uint16_t handle, ns::PelkSafetyStatus* status) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetPelkSafetyStatus(*status); },
      status);
}

int rs_enable_regulate_speed_mode(uint16_t handle, bool enable) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceEnableRegulateSpeedMode(enable); });
}

int rs_get_regulate_speed_param(uint16_t handle, ns::RegulateSpeedModeParamConfig_t* param) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRegulateSpeedModeParam(*param); },
      param);
}

int rs_set_regulate_speed_param(uint16_t handle, const ns::RegulateSpeedModeParamConfig_t* param) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetRegulateSpeedModeParam(*param); },
      param);
}

// ---- parameter caches, accepted and unsupported operations --------------------

int rs_set_robot_joint_motion_range(uint16_t handle, const double (*pairs)[2], bool enable) {
  return rs::rsCall(
      handle,
      [&](ServiceInterface& s) {
        // The bare array of pairs is repacked into the record type that the service takes; the
        // braces zero it first.
        ns::JointRangeOfMotion range{};
        range.enable = enable;
        // Reads exactly six pairs, element 0 as the minimum and element 1 as the maximum. The null
        // check covers only the pointer, so the caller must supply all six rows. A pair with its
        // minimum above its maximum is passed on as it is.
        for (int j = 0; j < 6; ++j)
          range.rangeValues[j] = ns::JointRangeValue{pairs[j][0], pairs[j][1]};
        return s.robotServiceSetJointRangeOfMotion(range);
      },
      pairs);
}

int rs_get_socket_status(uint16_t handle, bool* status) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetMacCommunicationStatus(*status); },
      status);
}

int rs_get_gravity_component(uint16_t handle, ns::RobotGravityComponent* gravity) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotGravityComponent(*gravity); },
      gravity);
}

int rs_exit_reduce_mode(uint16_t handle) {
  // With kRsUnknownIsOne an unknown handle answers 1 where plain rsCall would answer 1002.
  return rs::rsCallWith(rs::kRsUnknownIsOne, handle,
                        [](ServiceInterface& s) { return s.robotServiceExitRobotReduceMode(); });
}

int rs_enter_reduce_mode(uint16_t handle) {
  // Uses the same policy as rs_exit_reduce_mode, so that both report an unknown handle alike.
  return rs::rsCallWith(rs::kRsUnknownIsOne, handle,
                        [](ServiceInterface& s) { return s.robotServiceEnterRobotReduceMode(); });
}

int rs_get_robot_joints_parameter(uint16_t handle, ns::RobotJointsParameter* param) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotJointsParameter(*param); },
      param);
}

int rs_set_robot_joints_parameter(uint16_t handle, const ns::RobotJointsParameter* param) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetRobotJointsParameter(*param); },
      param);
}

int rs_get_robot_base_parameters(uint16_t handle, ns::RobotBaseParameters* param) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetRobotBaseParameters(*param); },
      param);
}

int rs_set_robot_base_parameters(uint16_t handle, const ns::RobotBaseParameters* param) {
  // The 30000 that comes back does not mean the record was dropped: it has been stored by then,
  // and rs_get_robot_base_parameters returns it.
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetRobotBaseParameters(*param); },
      param);
}

int rs_get_robot_recognition_param(uint16_t handle, int index, ns::RobotRecongnitionParam* param) {
  return rs::rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceGetRobotRecognitionParam(index, *param); },
      param);
}

int rs_set_robot_recognition_param(uint16_t handle, const ns::RobotRecongnitionParam* param) {
  return rs::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetRobotRecognitionParam(*param); },
      param);
}

int rs_get_robot_refresh_robot_arm_paramter(uint16_t handle) {
  return rs::rsCall(handle,
                    [](ServiceInterface& s) { return s.robotServiceRefreshRobotArmParamter(); });
}

int rs_enable_force_control_mode(uint16_t handle, bool enable) {
  return rs::rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServicEnableForceControlModeService(enable);
  });
}

int rs_set_force_control_mode_explore_force_param(uint16_t handle, double force, double distance) {
  return rs::rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetForceControlModeExploreForceParam(force, distance);
  });
}

int rs_get_force_control_mode_explore_force_param(uint16_t handle, double* force,
                                                  double* distance) {
  // Both outputs are listed, so one null among them rejects the call before either is
  // dereferenced.
  return rs::rsCall(
      handle,
      [&](ServiceInterface& s) {
        return s.robotServiceGetForceControlModeExploreForceParam(*force, *distance);
      },
      force, distance);
}

int rs_move_cached_track(uint16_t handle) {
  return rs::rsCall(handle, [](ServiceInterface& s) { return s.moveCacheTrack(); });
}

int rs_parse_roadpoint_file_and_cache_result(uint16_t handle, const char* path,
                                             const double* referenceJoints, ns::ToolInEndDesc* tool,
                                             ns::wayPoint_S* waypoint) {
  return rs::rsCall(
      handle,
      [&](ServiceInterface& s) {
        // referenceJoints is passed as a raw pointer and left out of the required list, so null is
        // allowed for it. The path is raw as well, but is required.
        return s.parseRoadPointFileAndCacheResult(path, referenceJoints, *tool, *waypoint);
      },
      path, tool, waypoint);
}

int rs_parse_file_as_roadpoint_collection(uint16_t handle, const char* path,
                                          ns::POSITION_ORIENTATION_TYPE type,
                                          const double* referenceJoints,
                                          const ns::ToolInEndDesc* tool, ns::wayPoint_S* waypoints,
                                          int capacity, int* count) {
  return rs::rsCall(
      handle,
      [&](ServiceInterface& s) {
        // Must precede the cast to size_t below: -1 would become a huge count, std::min would pick
        // list.size(), and the copy could overrun the caller's array. As the check sits inside the
        // lambda, an unknown handle or a null pointer is reported first. The cast to int gives all
        // returns of the lambda one type, which its deduced return type needs.
        if (capacity < 0) return static_cast<int>(RS_ERR_BAD_ARGUMENT);
        // Results are gathered in a local list, so the caller's array and count stay untouched if
        // parsing fails.
        std::vector<ns::wayPoint_S> list;
        const int rc = s.parseFileAsRoadpointCollection(path, type, referenceJoints, *tool, list);
        if (rc != 0) return rc;
        // Ten parsed waypoints with capacity 4 give n = 4, while three with capacity 4 give n = 3.
        // Capacity 0 is valid: nothing is copied and count becomes 0.
        const std::size_t n = std::min(list.size(), static_cast<std::size_t>(capacity));
        // Surplus waypoints are dropped without an error, so a count equal to capacity may mean
        // that the list was cut short.
        std::copy_n(list.begin(), n, waypoints);
        *count = static_cast<int>(n);
        return rc;
      },
      path, tool, waypoints, count);
}

}  // extern "C"
