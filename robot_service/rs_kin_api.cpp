// rs_ functions of the offline track, position streaming, the identification
// placeholders, kinematics, frames and calibrations, and the result texts.
// Each forwards through the call boundary of rs_boundary.h.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"
#include "robot_service/rs_kin_api.h"
#include "robot_service/service_errors.h"

namespace ns = vorn_robot_namespace;

namespace {

using kesh::robot_service::rsCall;
using Row = double[6];

// Rows are read only when there is at least one, so only then is the
// pointer required.
const Row* rowsRequired(const Row* rows, int count) {
  static const Row kNoRow[1] = {};
  return count > 0 ? rows : kNoRow;
}

// Turns each row, in order, into a fresh all-zero waypoint filled by `fk`,
// then hands the list to `op`. The first row whose kinematics fails ends it
// with that row's code and `op` is not called: the track and the stream use
// only the joint angles, and a zero waypoint in their place would send the
// arm to the all-zero configuration.
template <typename Fk, typename Op>
int throughRows(const Row* rows, int count, Fk&& fk, Op&& op) {
  // The list is complete before op sees it, so a failure in row 3 of 5 discards the two waypoints
  // already computed.
  std::vector<ns::wayPoint_S> list;
  // The guard matters for negative counts: -1 cast to size_t becomes the largest value, and
  // reserve would throw instead of leaving an empty list.
  if (count > 0) list.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Declared inside the loop so that no field of the previous row's waypoint can carry over into
    // this one.
    ns::wayPoint_S wp{};
    const int rc = fk(rows[i], wp);
    if (rc != 0) return rc;
    list.push_back(wp);
  }
  // Also reached with an empty list when count is 0 or below, so op decides what an empty request
  // answers.
  return op(list);
}

// The first `count` points of a calibration array; none for 0 or below.
std::vector<ns::wayPoint_S> usedPoints(const ns::wayPoint_S* points, int count) {
  // Clamping to 0 keeps the end pointer from falling before the start for a negative count. There
  // is no upper limit here: the caller must have checked count against the array's size.
  return std::vector<ns::wayPoint_S>(points, points + std::max(count, 0));
}

// These three limits repeat the array sizes of rs_ik_solution_set and rs_tool_calibration_points
// and must change together with them, or the copies below run past the arrays.
constexpr int kMaxSolutions = 8;
constexpr int kMaxPositionPoints = 4;
constexpr int kMaxOrientationPoints = 3;

}  // namespace

extern "C" {

// ---- offline track, position streaming, identification ------------------------

int rs_append_offline_track_waypoint(uint16_t handle, const double (*rows)[6], int count) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // The range is checked inside the call, so an unknown handle still answers 1002 first. The
        // int{} gives this return the same type as the one below, which the lambda's deduced
        // return type requires.
        if (count < 0 || count > RS_OFFLINE_TRACK_MAX_ROWS) return int{RS_ERR_BAD_ARGUMENT};
        // Each row makes a complete rs_forward_kin call with its own handle lookup, so a context
        // removed halfway ends the append with 1002. 3000 rows mean 3000 such calls before the
        // single append.
        return throughRows(
            rows, count,
            [&](const double* q, ns::wayPoint_S& wp) { return rs_forward_kin(handle, q, &wp); },
            [&](const std::vector<ns::wayPoint_S>& list) {
              return s.robotServiceOfflineTrackWaypointAppend(list);
            });
      },
      rowsRequired(rows, count));
}

int rs_append_offline_track_file(uint16_t handle, const char* path) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceOfflineTrackWaypointAppend(path); },
      path);
}

int rs_clear_offline_track(uint16_t handle) {
  return rsCall(handle,
                [](ServiceInterface& s) { return s.robotServiceOfflineTrackWaypointClear(); });
}

int rs_startup_offline_track(uint16_t handle) {
  return rsCall(handle,
                [](ServiceInterface& s) { return s.robotServiceOfflineTrackMoveStartup(true); });
}

int rs_stop_offline_track(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { return s.robotServiceOfflineTrackMoveStop(); });
}

int rs_set_waypoints_to_canbus(uint16_t handle, const double (*rows)[6], int count) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // Unlike the append, this sets no upper limit on count and calls the kinematics directly
        // on the service already looked up. All rows are converted before the first target goes
        // out, so the conversion time falls before the motion and not between targets.
        return throughRows(
            rows, count,
            [&](const double* q, ns::wayPoint_S& wp) { return s.robotServiceRobotFk(q, 6, wp); },
            [&](const std::vector<ns::wayPoint_S>& list) {
              return s.robotServiceSetRobotPosData2Canbus(list);
            });
      },
      rowsRequired(rows, count));
}

int rs_set_waypoint_to_canbus(uint16_t handle, double* jointAngles) {
  // jointAngles is deliberately absent from the required pointers; listing it would turn the
  // service's -1 for null into 1003.
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetRobotPosData2Canbus(jointAngles);
  });
}

int rs_enter_tcp2canbus_mode(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { return s.robotServiceEnterTcp2CanbusMode(); });
}

int rs_leave_tcp2canbus_mode(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { return s.robotServiceLeaveTcp2CanbusMode(); });
}

int rs_startup_excit_traj_track(uint16_t handle, const char* path, int8_t kind, int8_t count) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // Going through int keeps the sign: a kind of -1 arrives as -1, not 255.
        return s.startupOfflineExcitTrajService(
            path, static_cast<ns::Robot_Dyn_identify_traj>(static_cast<int>(kind)),
            static_cast<int>(count), true);
      },
      path);
}

int rs_get_dynidentify_results(uint16_t handle, std::vector<int>* results) {
  // This variant of the boundary call reports its own failures as 1 too, so callers never see 1002
  // or 1003 here; the lambda reduces every nonzero service code to 1 in the same way.
  return kesh::robot_service::rsCallWith(
      kesh::robot_service::kRsEveryFailureIsOne, handle,
      [&](ServiceInterface& s) { return s.getDynIdentifyResultsService(*results) == 0 ? 0 : 1; },
      results);
}

int rs_set_reduce_para(uint16_t handle, double ratio, const double* values, int count) {
  // values is left out of the required pointers, so null reaches the service along with count.
  return rsCall(handle,
                [&](ServiceInterface& s) { return s.robotSetReducePara(ratio, values, count); });
}

// ---- kinematics, frames and calibrations -----------------------------------------

int rs_forward_kin(uint16_t handle, const double* jointAngles, ns::wayPoint_S* waypoint) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceRobotFk(jointAngles, 6, *waypoint); },
      jointAngles, waypoint);
}

int rs_inverse_kin(uint16_t handle, const double* referenceJoints, const ns::Pos* position,
                   const ns::Ori* orientation, ns::wayPoint_S* waypoint) {
  // The lambda dereferences position, orientation and waypoint, so they must stay in the required
  // list, which is checked before the lambda runs.
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        return s.robotServiceRobotIk(referenceJoints, *position, *orientation, *waypoint);
      },
      referenceJoints, position, orientation, waypoint);
}

int rs_inverse_kin_closed_form(uint16_t handle, const ns::Pos* position, const ns::Ori* orientation,
                               rs_ik_solution_set* set) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // A local list takes however many solutions arrive, and the caller's fixed array is
        // touched only after success.
        std::vector<ns::wayPoint_S> all;
        const int rc = s.robotServiceRobotIk(*position, *orientation, all);
        if (rc != 0) return rc;
        // With 3 solutions only entries 0 to 2 are written and the rest keep their old contents;
        // with 12 the last four are dropped.
        std::copy_n(all.begin(), std::min<std::size_t>(all.size(), kMaxSolutions), set->solutions);
        // This is the full number found, not the number copied: 12 solutions give count 12, so a
        // reader of the array must stop at the smaller of count and 8.
        set->count = static_cast<int>(all.size());
        return rc;
      },
      position, orientation, set);
}

int rs_rpy_to_quaternion(uint16_t handle, const ns::Rpy* rpy, ns::Ori* orientation) {
  // The conversion returns nothing, so the lambda has no result and the boundary call answers 0
  // once it has run.
  return rsCall(
      handle, [&](ServiceInterface& s) { s.RPYToQuaternion(*rpy, *orientation); }, rpy,
      orientation);
}

int rs_quaternion_to_rpy(uint16_t handle, const ns::Ori* orientation, ns::Rpy* rpy) {
  return rsCall(
      handle, [&](ServiceInterface& s) { s.quaternionToRPY(*orientation, *rpy); }, orientation,
      rpy);
}

int rs_base_to_user(uint16_t handle, const ns::Pos* position, const ns::Ori* orientation,
                    const ns::CoordCalibrateByJointAngleAndTool* frame,
                    const ns::ToolInEndDesc* tool, ns::Pos* outPosition, ns::Ori* outOrientation) {
  // frame and tool are required as well: a caller without a tool must pass a record describing
  // that, not null.
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        return s.baseToUserCoordinate(*position, *orientation, *frame, *tool, *outPosition,
                                      *outOrientation);
      },
      position, orientation, frame, tool, outPosition, outOrientation);
}

int rs_user_to_base(uint16_t handle, const ns::Pos* position, const ns::Ori* orientation,
                    const ns::CoordCalibrateByJointAngleAndTool* frame,
                    const ns::ToolInEndDesc* tool, ns::Pos* outPosition, ns::Ori* outOrientation) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        return s.userToBaseCoordinate(*position, *orientation, *frame, *tool, *outPosition,
                                      *outOrientation);
      },
      position, orientation, frame, tool, outPosition, outOrientation);
}

int rs_base_to_base_additional_tool(uint16_t handle, const ns::Pos* position,
                                    const ns::Ori* orientation, const ns::ToolInEndDesc* tool,
                                    ns::Pos* outPosition, ns::Ori* outOrientation) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        return s.baseToBaseAdditionalTool(*position, *orientation, *tool, *outPosition,
                                          *outOrientation);
      },
      position, orientation, tool, outPosition, outOrientation);
}

int rs_user_coord_calibrate(uint16_t handle, const ns::CoordCalibrateByJointAngleAndTool* frame,
                            double* position, double* rotation, double* origin) {
  // Only null is detected for the three output arrays; their lengths of 3, 9 and 3 doubles are the
  // caller's duty.
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        return s.robotServiceUserCoordinateCalibration(*frame, position, rotation, origin);
      },
      frame, position, rotation, origin);
}

int rs_check_user_coord(uint16_t handle, const ns::CoordCalibrateByJointAngleAndTool* frame) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceCheckUserCoordinate(*frame); },
      frame);
}

int rs_tool_calibration(uint16_t handle, const rs_tool_calibration_points* points,
                        ns::ToolInEndDesc* tool) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // Must come before usedPoints, which trusts its count: 5 position points would read past
        // the array of 4. Negative counts pass and become empty lists.
        if (points->positionPointCount > kMaxPositionPoints ||
            points->orientationPointCount > kMaxOrientationPoints) {
          return int{RS_ERR_BAD_ARGUMENT};
        }
        // The points are copied into lists for the service. method is cast without a range check,
        // so any int is handed on.
        return s.robotServiceToolCalibration(
            usedPoints(points->positionPoints, points->positionPointCount),
            usedPoints(points->orientationPoints, points->orientationPointCount),
            static_cast<ns::ToolKinematicsOriCalibrateMathod>(points->method), *tool);
      },
      points, tool);
}

// ---- result texts ------------------------------------------------------------------

const char* rs_get_error_information_by_errcode(uint16_t /*handle*/, int code) {
  // Bypasses rsCall and ignores the handle, so a text can be fetched even after its context has
  // been destroyed.
  return kesh::robot_service::errorDescription(code);
}

}  // extern "C"
