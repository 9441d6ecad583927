// The rs_ functions for callbacks, the move profile, joint and line moves,
// stops, teach moves, power and start-up: each one call through the boundary
// (rs_boundary.h), which looks the handle up, checks the listed pointers and
// keeps exceptions inside.

#include "robot_service/rs_move_api.h"

#include "robot_service/rs_boundary.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::rsCall;

namespace {

// The blend radii the C interface accepts: (0, 0.05]. The service's own check
// compares in single precision and would also take 0.
bool blendRadiusAccepted(double radius) { return radius > 0.0 && radius <= 0.05; }

// Both ends count: 1 and 1000 pass, while 0, negative counts and 1001 fail.
bool loopTimesAccepted(int times) { return times >= 1 && times <= 1000; }

}  // namespace

extern "C" {

// ---- callbacks and real-time pushes -------------------------------------------------

int rs_setcallback_realtime_joint_status(uint16_t handle, ns::RealtimeJointStatusCallback fn,
                                         void* arg) {
  // The lambda holds references to this function's own parameters, which works because rsCall
  // needs its result and so runs it before returning. Neither fn nor arg is listed after the
  // lambda, so a null one is not refused as a bad argument but reaches the service, which leaves
  // the earlier registration in place. The other callback setters follow the same pattern.
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceRegisterRealTimeJointStatusCallback(fn, arg);
  });
}

int rs_setcallback_realtime_roadpoint(uint16_t handle, ns::RealtimeRoadPointCallback fn,
                                      void* arg) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceRegisterRealTimeRoadPointCallback(fn, arg);
  });
}

int rs_setcallback_realtime_end_speed(uint16_t handle, ns::RealtimeEndSpeedCallback fn, void* arg) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceRegisterRealTimeEndSpeedCallback(fn, arg);
  });
}

int rs_setcallback_robot_event(uint16_t handle, ns::RobotEventCallback fn, void* arg) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceRegisterRobotEventInfoCallback(fn, arg);
  });
}

int rs_setcallback_movep_step_num(uint16_t handle, ns::MovepStepNumNotifyCallback fn, void* arg) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceRegisterMovepStepNumNotifyCallback(fn, arg);
  });
}

// Here a null fn gets an error instead of 0, and that 10002 is the service's own answer passed
// through, not one made by the boundary.
int rs_setcallback_robot_loginfo(uint16_t handle, ns::LogPrintCallback fn, void* arg) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceRegisterLogPrintCallback(fn, arg); });
}

// Neither the flag nor the function is remembered here, so a true that follows a false has nothing
// to re-register. A caller that wants to resume must keep its own fn and arg and register them
// again.
int rs_enable_push_realtime_joint_status(uint16_t handle, bool enable) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetRealTimeJointStatusPush(enable);
  });
}

int rs_enable_push_realtime_roadpoint(uint16_t handle, bool enable) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetRealTimeRoadPointPush(enable); });
}

int rs_enable_push_realtime_end_speed(uint16_t handle, bool enable) {
  return rsCall(handle,
                [&](ServiceInterface& s) { return s.robotServiceSetRealTimeEndSpeedPush(enable); });
}

// ---- move profile, waypoints and relative offset ------------------------------------

int rs_init_global_move_profile(uint16_t handle) {
  // The lambda returns no value, so there is no service result to pass on and rsCall itself
  // supplies the 0.
  return rsCall(handle, [](ServiceInterface& s) { s.robotServiceInitGlobalMoveProfile(); });
}

int rs_set_global_joint_maxacc(uint16_t handle, const ns::JointVelcAccParam* limits) {
  // The trailing limits argument is what gets the pointer checked before the lambda dereferences
  // it. Without it a null would still compile and be dereferenced, which is undefined behaviour.
  // Every lambda here that dereferences a pointer needs that pointer listed in the same way.
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetGlobalMoveJointMaxAcc(*limits); },
      limits);
}

int rs_set_global_joint_maxvelc(uint16_t handle, const ns::JointVelcAccParam* limits) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetGlobalMoveJointMaxVelc(*limits); },
      limits);
}

// The service writes straight into the caller's record. With 1002 or 1003 nothing is written, so
// the result has to be checked before the record is read.
int rs_get_global_joint_maxacc(uint16_t handle, ns::JointVelcAccParam* limits) {
  return rsCall(
      handle, [&](ServiceInterface& s) { s.robotServiceGetGlobalMoveJointMaxAcc(*limits); },
      limits);
}

int rs_get_global_joint_maxvelc(uint16_t handle, ns::JointVelcAccParam* limits) {
  return rsCall(
      handle, [&](ServiceInterface& s) { s.robotServiceGetGlobalMoveJointMaxVelc(*limits); },
      limits);
}

// The range is judged by the service, not here. It compares magnitudes, so -1.5 is accepted while
// 2.5 comes back as 10018 and the previous limit stays. The three setters below work alike.
int rs_set_global_end_max_line_acc(uint16_t handle, double value) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetGlobalMoveEndMaxLineAcc(value); });
}

int rs_set_global_end_max_line_velc(uint16_t handle, double value) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetGlobalMoveEndMaxLineVelc(value);
  });
}

int rs_set_global_end_max_angle_acc(uint16_t handle, double value) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetGlobalMoveEndMaxAngleAcc(value);
  });
}

int rs_set_global_end_max_angle_velc(uint16_t handle, double value) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetGlobalMoveEndMaxAngleVelc(value);
  });
}

int rs_get_global_end_max_line_acc(uint16_t handle, double* value) {
  return rsCall(
      handle, [&](ServiceInterface& s) { s.robotServiceGetGlobalMoveEndMaxLineAcc(*value); },
      value);
}

int rs_get_global_end_max_line_velc(uint16_t handle, double* value) {
  return rsCall(
      handle, [&](ServiceInterface& s) { s.robotServiceGetGlobalMoveEndMaxLineVelc(*value); },
      value);
}

int rs_get_global_end_max_angle_acc(uint16_t handle, double* value) {
  return rsCall(
      handle, [&](ServiceInterface& s) { s.robotServiceGetGlobalMoveEndMaxAngleAcc(*value); },
      value);
}

int rs_get_global_end_max_angle_velc(uint16_t handle, double* value) {
  return rsCall(
      handle, [&](ServiceInterface& s) { s.robotServiceGetGlobalMoveEndMaxAngleVelc(*value); },
      value);
}

// The range test sits inside the lambda, so the handle is resolved first: an unknown handle with
// radius 0.2 answers 1002, not 1003.
int rs_set_blend_radius(uint16_t handle, double radius) {
  return rsCall(handle, [&](ServiceInterface& s) {
    // The test runs on the double, before narrowing. A radius of 0.0500000005 is refused here,
    // although as a float it would equal 0.05f and pass a single-precision comparison. NaN fails
    // both comparisons and is refused too.
    return blendRadiusAccepted(radius)
               ? s.robotServiceSetGlobalBlendRadius(static_cast<float>(radius))
               : static_cast<int>(RS_ERR_BAD_ARGUMENT);
  });
}

int rs_set_circular_loop_times(uint16_t handle, int times) {
  return rsCall(handle, [&](ServiceInterface& s) {
    // All returns of a lambda without a declared return type must deduce the same type, so the
    // cast makes this one match the plain int of the final return.
    if (!loopTimesAccepted(times)) return static_cast<int>(RS_ERR_BAD_ARGUMENT);
    s.robotServiceSetGlobalCircularLoopTimes(times);
    return 0;
  });
}

// Unlike the loop count above, the cycle gets no range check at this level.
int rs_set_track_playback_cycle(uint16_t handle, double second) {
  return rsCall(handle,
                [&](ServiceInterface& s) { return s.robotServiceSetTrackPlaybackCycle(second); });
}

// Only the pointer can be checked, not its length, so the caller must supply six doubles. Points
// accumulate across calls: to build a new list, call rs_remove_all_waypoint first, or the new
// points land behind the old ones.
int rs_add_waypoint(uint16_t handle, const double* jointAngles) {
  // The operation's result, so a waypoint that was not added is not reported
  // as added.
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceAddGlobalWayPoint(jointAngles); },
      jointAngles);
}

int rs_remove_all_waypoint(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { s.robotServiceClearGlobalWayPointVector(); });
}

int rs_set_relative_offset_on_base(uint16_t handle, const ns::MoveRelative* offset) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetMoveRelativeParam(*offset); },
      offset);
}

int rs_set_relative_offset_on_user(uint16_t handle, const ns::MoveRelative* offset,
                                   const ns::CoordCalibrateByJointAngleAndTool* frame) {
  // The second argument selects the overload that takes a frame; with the offset alone, the call
  // above reaches the base-frame one. Both pointers are dereferenced, so both are listed.
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceSetMoveRelativeParam(*offset, *frame); },
      offset, frame);
}

int rs_set_arrival_ahead_distance(uint16_t handle, double distance) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetArrivalAheadDistanceMode(distance);
  });
}

int rs_set_arrival_ahead_time(uint16_t handle, double second) {
  return rsCall(handle,
                [&](ServiceInterface& s) { return s.robotServiceSetArrivalAheadTimeMode(second); });
}

int rs_set_arrival_ahead_blend(uint16_t handle, double distance) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetArrivalAheadBlendDistanceMode(distance);
  });
}

int rs_set_no_arrival_ahead(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { return s.robotServiceSetNoArrivalAhead(); });
}

// Set the frame before rs_teach_move_start when the jog is Cartesian; joint jogs do not depend on
// it.
int rs_set_teach_coord(uint16_t handle, const ns::CoordCalibrateByJointAngleAndTool* frame) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetTeachCoordinateSystem(*frame); },
      frame);
}

// ---- joint and line moves -------------------------------------------------------------

int rs_move_joint(uint16_t handle, const double* jointAngles, bool wait) {
  // With wait true, the calling thread stays inside this call until the motion has ended, so
  // another thread has to issue any stop meanwhile. Limits and offset come from the context, so
  // they must be set beforehand.
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceJointMove(jointAngles, wait); },
      jointAngles);
}

// The profile outlives the call: after a reset to joint limits of 25, a profile with 40 makes a
// later rs_move_joint run with 40 as well.
int rs_move_joint_ex(uint16_t handle, const ns::MoveProfile_t* profile, const double* jointAngles,
                     bool wait) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceJointMove(*profile, jointAngles, wait); },
      profile, jointAngles);
}

int rs_move_line(uint16_t handle, const double* jointAngles, bool wait) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceLineMove(jointAngles, wait); },
      jointAngles);
}

// To return to the earlier line limits afterwards, read them with the end-line getters before this
// call and set them again. The blend radius has no getter here, so the caller must remember it.
int rs_move_line_ex(uint16_t handle, const ns::MoveProfile_t* profile, const double* jointAngles,
                    bool wait) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceLineMove(*profile, jointAngles, wait); },
      profile, jointAngles);
}

// There is no wait flag: each call hands over a single target, so a path is followed by calling
// this repeatedly.
int rs_follow_mode_move_joint(uint16_t handle, const double* jointAngles) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceFollowModeJointMove(jointAngles); },
      jointAngles);
}

// ---- stops, teach moves and move control ------------------------------------------------

int rs_move_stop(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { return s.robotMoveStop(); });
}

int rs_move_fast_stop(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { return s.robotMoveFastStop(); });
}

int rs_move_pause(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) {
    // Pause and continue share one service operation and differ only in the command constant. They
    // act on the controller's program, whereas the two stops above fall back to the joints when no
    // program runs.
    return s.rootServiceRobotMoveControl(ns::MoveControlPause);
  });
}

int rs_move_continue(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) {
    return s.rootServiceRobotMoveControl(ns::MoveControlResume);
  });
}

// A successful start must be paired with rs_teach_move_stop on every path of the caller, including
// its error paths, because the jog has no end of its own.
int rs_teach_move_start(uint16_t handle, ns::teach_mode mode, bool direction) {
  return rsCall(handle,
                [&](ServiceInterface& s) { return s.robotServiceTeachStart(mode, direction); });
}

int rs_teach_move_stop(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { return s.robotServiceTeachStop(); });
}

// ---- power, start-up and control ---------------------------------------------------------

int rs_robot_startup(uint16_t handle, const ns::ToolDynamicsParam* load, uint8_t collisionClass,
                     bool readPose, bool staticCollisionDetect, int boardMaxAcc,
                     ns::ROBOT_SERVICE_STATE* state) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // Start-up resets the move profile and empties the waypoints, so limits, blend radius and
        // waypoints belong after it, not before. The final true is fixed here and cannot be chosen
        // by a C caller. The state is written through a reference, so it keeps its old content
        // when the handle or a pointer is refused.
        return s.rootServiceRobotStartup(*load, collisionClass, readPose, staticCollisionDetect,
                                         boardMaxAcc, *state, true);
      },
      load, state);
}

int rs_robot_shutdown(uint16_t handle) {
  return rsCall(handle, [](ServiceInterface& s) { return s.robotServiceRobotShutdown(true); });
}

// A C caller can pass any integer as the command. It is forwarded unfiltered, and the service
// answers -1 for values such as 16 or -1.
int rs_robot_control(uint16_t handle, ns::RobotControlCommand command) {
  return rsCall(handle, [&](ServiceInterface& s) { return s.rootServiceRobotControl(command); });
}

}  // extern "C"
