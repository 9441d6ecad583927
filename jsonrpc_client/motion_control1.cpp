/*
 * Turns the motion calls of common_interface::MotionControl into remote calls, one request for
 * each method call, and returns the decoded reply. The method name and parameter keys are written
 * out in each body, and MotionControl1 puts the robot's name in front, so a robot named "r1" gets
 * "r1.MotionControl.moveJoint". Nothing about a motion is remembered here: modes, buffers, offsets
 * and queues are reached only through further requests. The reply of getWorkObjectHold is the
 * exception in decoding, with a wrapper type and a Decoder of its own, which must stand before the
 * method that uses them.
 */
#include "jsonrpc_client/motion_control1.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kesh {
namespace jsonrpc_client {
namespace {
// The answer of getWorkObjectHold, (module name, mounting pose).
struct HeldWorkObject {
  // A type of its own, so that the Decoder below applies to this one reply and the decoding of the
  // same tuple type elsewhere is left alone.
  std::tuple<std::string, std::vector<double>> value;
};
}  // namespace

// Element 1 is read before element 0, both with bounded at(): a non-array
// fails with "cannot use at() with <type>" rather than the positional
// decoder's array check, and when both elements are wrong the pose's error
// is the one reported.
template <>
struct Decoder<HeldWorkObject> {
  // For the reply ["tool",[0.1,0,0.2,0,0,0]], element 1 gives the six-number pose and element 0
  // the name "tool". An array with a single element throws out_of_range at at(1), before the name
  // is looked at; elements after the second are ignored.
  static HeldWorkObject decode(const json& j) {
    std::vector<double> pose = Decoder<std::vector<double>>::decode(j.at(1));
    std::string name = Decoder<std::string>::decode(j.at(0));
    // The outer braces build the HeldWorkObject and the inner ones its tuple; both parts are
    // moved, so neither the string nor the vector is copied again.
    return {{std::move(name), std::move(pose)}};
  }
};

}  // namespace jsonrpc_client

namespace common_interface {

using jsonrpc_client::HeldWorkObject;
using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using Doubles = std::vector<double>;
using Poses = std::vector<std::vector<double>>;
using Strings = std::vector<std::string>;

MotionControl::~MotionControl() = default;

// Moves.
int MotionControl::moveJoint(const Doubles& q, double a, double v, double blend_radius,
                             double duration) {
  // The four numbers after q are all doubles, so the compiler can't catch a swapped pair; the key
  // beside each value is what ties it to its meaning on the server.
  return remoteCall<int>(d, "moveJoint", [&] {
    return Params{
        {"q", q}, {"a", a}, {"v", v}, {"blend_radius", blend_radius}, {"duration", duration}};
  });
}
// Takes the same keys as moveJoint except blend_radius, which this remote function is not sent.
int MotionControl::resumeMoveJoint(const Doubles& q, double a, double v, double duration) {
  return remoteCall<int>(d, "resumeMoveJoint", [&] {
    return Params{{"q", q}, {"a", a}, {"v", v}, {"duration", duration}};
  });
}
int MotionControl::moveLine(const Doubles& pose, double a, double v, double blend_radius,
                            double duration) {
  return remoteCall<int>(d, "moveLine", [&] {
    return Params{
        {"pose", pose}, {"a", a}, {"v", v}, {"blend_radius", blend_radius}, {"duration", duration}};
  });
}
int MotionControl::resumeMoveLine(const Doubles& pose, double a, double v, double duration) {
  return remoteCall<int>(d, "resumeMoveLine", [&] {
    return Params{{"pose", pose}, {"a", a}, {"v", v}, {"duration", duration}};
  });
}
// Sends a blend_radius but no duration, unlike moveLine, which sends both.
int MotionControl::moveProcess(const Doubles& pose, double a, double v, double blend_radius) {
  return remoteCall<int>(d, "moveProcess", [&] {
    return Params{{"pose", pose}, {"a", a}, {"v", v}, {"blend_radius", blend_radius}};
  });
}
// One call carries a single vector q and not a list of points, so several points take several
// calls.
int MotionControl::moveSpline(const Doubles& q, double a, double v, double duration) {
  return remoteCall<int>(d, "moveSpline", [&] {
    return Params{{"q", q}, {"a", a}, {"v", v}, {"duration", duration}};
  });
}
// Both poses go in one request, each under its own key. They have the same C++ type, so exchanging
// the arguments would compile and describe another arc.
int MotionControl::moveCircle(const Doubles& via_pose, const Doubles& end_pose, double a, double v,
                              double blend_radius, double duration) {
  return remoteCall<int>(d, "moveCircle", [&] {
    return Params{{"via_pose", via_pose},         {"end_pose", end_pose}, {"a", a}, {"v", v},
                  {"blend_radius", blend_radius}, {"duration", duration}};
  });
}
// The whole structure goes under the single key "param", where moveCircle spreads its values over
// separate keys. A field added to CircleParameters therefore needs no change here, only in the
// structure's own conversion.
int MotionControl::moveCircle2(const CircleParameters& param) {
  return remoteCall<int>(d, "moveCircle2", [&] { return Params{{"param", param}}; });
}
// moveCircle has no key for a mode, so the mode has to reach the server in this separate request.
int MotionControl::setCirclePathMode(int mode) {
  return remoteCall<int>(d, "setCirclePathMode", [&] { return Params{{"mode", mode}}; });
}
// The poses form a list of lists under one key. The six doubles after them are told apart only by
// position in C++ and by key in the request, so a new argument must be added to both in matching
// places.
int MotionControl::moveIntersection(const Poses& poses, double a, double v, double main_pipe_radius,
                                    double sub_pipe_radius, double normal_distance,
                                    double normal_alpha) {
  return remoteCall<int>(d, "moveIntersection", [&] {
    return Params{{"poses", poses},
                  {"a", a},
                  {"v", v},
                  {"main_pipe_radius", main_pipe_radius},
                  {"sub_pipe_radius", sub_pipe_radius},
                  {"normal_distance", normal_distance},
                  {"normal_alpha", normal_alpha}};
  });
}

// Speed, servo and follow control.
int MotionControl::speedJoint(const Doubles& qd, double a, double t) {
  return remoteCall<int>(d, "speedJoint", [&] { return Params{{"qd", qd}, {"a", a}, {"t", t}}; });
}
int MotionControl::resumeSpeedJoint(const Doubles& qd, double a, double t) {
  return remoteCall<int>(d, "resumeSpeedJoint", [&] {
    return Params{{"qd", qd}, {"a", a}, {"t", t}};
  });
}
int MotionControl::speedLine(const Doubles& xd, double a, double t) {
  return remoteCall<int>(d, "speedLine", [&] { return Params{{"xd", xd}, {"a", a}, {"t", t}}; });
}
int MotionControl::resumeSpeedLine(const Doubles& xd, double a, double t) {
  return remoteCall<int>(d, "resumeSpeedLine", [&] {
    return Params{{"xd", xd}, {"a", a}, {"t", t}};
  });
}
// Each call sends the complete set of values, lookahead_time and gain included; none is kept here
// from an earlier call.
int MotionControl::servoJoint(const Doubles& q, double a, double v, double t, double lookahead_time,
                              double gain) {
  return remoteCall<int>(d, "servoJoint", [&] {
    return Params{{"q", q},      {"a", a}, {"v", v}, {"t", t}, {"lookahead_time", lookahead_time},
                  {"gain", gain}};
  });
}
int MotionControl::setServoMode(bool enable) {
  return remoteCall<int>(d, "setServoMode", [&] { return Params{{"enable", enable}}; });
}
// Without a builder there are no parameters, and the request then leaves out the "params" member
// instead of sending an empty object.
bool MotionControl::isServoModeEnabled() { return remoteCall<bool>(d, "isServoModeEnabled"); }
int MotionControl::followJoint(const Doubles& q) {
  return remoteCall<int>(d, "followJoint", [&] { return Params{{"q", q}}; });
}
int MotionControl::followLine(const Doubles& pose) {
  return remoteCall<int>(d, "followLine", [&] { return Params{{"pose", pose}}; });
}

// Stopping and resuming.
int MotionControl::stopJoint(double acc) {
  return remoteCall<int>(d, "stopJoint", [&] { return Params{{"acc", acc}}; });
}
int MotionControl::resumeStopJoint(double acc) {
  return remoteCall<int>(d, "resumeStopJoint", [&] { return Params{{"acc", acc}}; });
}
// The keys for the two decelerations are "acc" and "acc_rot", whereas the moves above use "a"; the
// spelling has to follow the remote function, not the neighbouring methods.
int MotionControl::stopLine(double acc, double acc_rot) {
  return remoteCall<int>(d, "stopLine", [&] { return Params{{"acc", acc}, {"acc_rot", acc_rot}}; });
}
int MotionControl::resumeStopLine(double acc, double acc_rot) {
  return remoteCall<int>(d, "resumeStopLine", [&] {
    return Params{{"acc", acc}, {"acc_rot", acc_rot}};
  });
}
// Two flags of the same type: stopMove(true, false) sends quick as true and all_tasks as false,
// and the reversed call would compile just as well.
int MotionControl::stopMove(bool quick, bool all_tasks) {
  return remoteCall<int>(d, "stopMove", [&] {
    return Params{{"quick", quick}, {"all_tasks", all_tasks}};
  });
}
int MotionControl::startMove() { return remoteCall<int>(d, "startMove"); }
int MotionControl::storePath(bool keep_sync) {
  return remoteCall<int>(d, "storePath", [&] { return Params{{"keep_sync", keep_sync}}; });
}
// The remote name is spelled "restoPath" too, so correcting the spelling in the string would call
// a function by another name.
int MotionControl::restoPath() { return remoteCall<int>(d, "restoPath"); }
int MotionControl::clearPath() { return remoteCall<int>(d, "clearPath"); }

// Conveyor tracking.
int MotionControl::conveyorTrackLine(int encoder_id, const Doubles& direction, int tick_per_meter) {
  return remoteCall<int>(d, "conveyorTrackLine", [&] {
    return Params{
        {"encoder_id", encoder_id}, {"direction", direction}, {"tick_per_meter", tick_per_meter}};
  });
}
int MotionControl::conveyorTrackCircle(int encoder_id, const Doubles& center, int tick_per_revo,
                                       bool rotate_tool) {
  return remoteCall<int>(d, "conveyorTrackCircle", [&] {
    return Params{{"encoder_id", encoder_id},
                  {"center", center},
                  {"tick_per_revo", tick_per_revo},
                  {"rotate_tool", rotate_tool}};
  });
}
int MotionControl::conveyorTrackStop(double a) {
  return remoteCall<int>(d, "conveyorTrackStop", [&] { return Params{{"a", a}}; });
}

// Weaving.
int MotionControl::weaveStart(const std::string& params) {
  return remoteCall<int>(d, "weaveStart", [&] { return Params{{"params", params}}; });
}
int MotionControl::weaveEnd() { return remoteCall<int>(d, "weaveEnd"); }

// Path buffers.
int MotionControl::pathBufferAlloc(const std::string& name, int type, int size) {
  return remoteCall<int>(d, "pathBufferAlloc", [&] {
    return Params{{"name", name}, {"type", type}, {"size", size}};
  });
}
int MotionControl::pathBufferAppend(const std::string& name, const Poses& waypoints) {
  return remoteCall<int>(d, "pathBufferAppend", [&] {
    return Params{{"name", name}, {"waypoints", waypoints}};
  });
}
// a and v are vectors in this call, while in the moves they are single numbers, although the keys
// are the same.
int MotionControl::pathBufferEval(const std::string& name, const Doubles& a, const Doubles& v,
                                  double t) {
  return remoteCall<int>(d, "pathBufferEval", [&] {
    return Params{{"name", name}, {"a", a}, {"v", v}, {"t", t}};
  });
}
// Returns a bool of its own, unlike the neighbouring calls, whose int is the server's answer to a
// command.
bool MotionControl::pathBufferValid(const std::string& name) {
  return remoteCall<bool>(d, "pathBufferValid", [&] { return Params{{"name", name}}; });
}
int MotionControl::movePathBuffer(const std::string& name) {
  return remoteCall<int>(d, "movePathBuffer", [&] { return Params{{"name", name}}; });
}
int MotionControl::pathBufferFree(const std::string& name) {
  return remoteCall<int>(d, "pathBufferFree", [&] { return Params{{"name", name}}; });
}
Strings MotionControl::pathBufferList() { return remoteCall<Strings>(d, "pathBufferList"); }

// Joint and path offsets.
int MotionControl::jointOffsetEnable() { return remoteCall<int>(d, "jointOffsetEnable"); }
// Sends the offset alone; enabling and disabling are requests of their own, and nothing here ties
// the three together or checks their order.
int MotionControl::jointOffsetSet(const Doubles& offset, int type) {
  return remoteCall<int>(d, "jointOffsetSet", [&] {
    return Params{{"offset", offset}, {"type", type}};
  });
}
int MotionControl::jointOffsetDisable() { return remoteCall<int>(d, "jointOffsetDisable"); }
int MotionControl::pathOffsetEnable() { return remoteCall<int>(d, "pathOffsetEnable"); }
int MotionControl::pathOffsetSet(const Doubles& offset, int type) {
  return remoteCall<int>(d, "pathOffsetSet", [&] {
    return Params{{"offset", offset}, {"type", type}};
  });
}
int MotionControl::pathOffsetDisable() { return remoteCall<int>(d, "pathOffsetDisable"); }

// Speed fraction.
int MotionControl::setSpeedFraction(double fraction) {
  return remoteCall<int>(d, "setSpeedFraction", [&] { return Params{{"fraction", fraction}}; });
}
double MotionControl::getSpeedFraction() { return remoteCall<double>(d, "getSpeedFraction"); }
int MotionControl::speedFractionCritical(bool enable) {
  return remoteCall<int>(d, "speedFractionCritical", [&] { return Params{{"enable", enable}}; });
}
bool MotionControl::isSpeedFractionCritical() {
  return remoteCall<bool>(d, "isSpeedFractionCritical");
}

// Motion queue and progress.
int MotionControl::getExecId() { return remoteCall<int>(d, "getExecId"); }
int MotionControl::getQueueSize() { return remoteCall<int>(d, "getQueueSize"); }
int MotionControl::getTrajectoryQueueSize() { return remoteCall<int>(d, "getTrajectoryQueueSize"); }
double MotionControl::getProgress() { return remoteCall<double>(d, "getProgress"); }
// This id is a parameter and is not the request's own id: for 7 the request carries
// "params":{"id":7} beside its top-level string "id".
double MotionControl::getMotionLeftTime(int id) {
  return remoteCall<double>(d, "getMotionLeftTime", [&] { return Params{{"id", id}}; });
}
double MotionControl::getDuration(int id) {
  return remoteCall<double>(d, "getDuration", [&] { return Params{{"id", id}}; });
}
Doubles MotionControl::getPauseJointPositions() {
  return remoteCall<Doubles>(d, "getPauseJointPositions");
}
double MotionControl::getEqradius() { return remoteCall<double>(d, "getEqradius"); }

// Work-object hold.
int MotionControl::setWorkObjectHold(const std::string& module_name, const Doubles& mounting_pose) {
  return remoteCall<int>(d, "setWorkObjectHold", [&] {
    return Params{{"module_name", module_name}, {"mounting_pose", mounting_pose}};
  });
}
// Asking for HeldWorkObject instead of the bare tuple is what selects the Decoder above. The
// wrapper is a temporary, so its tuple is moved out to the caller.
std::tuple<std::string, Doubles> MotionControl::getWorkObjectHold() {
  return remoteCall<HeldWorkObject>(d, "getWorkObjectHold").value;
}

// Future path points.
int MotionControl::setFuturePointSamplePeriod(double sample_time) {
  return remoteCall<int>(d, "setFuturePointSamplePeriod", [&] {
    return Params{{"sample_time", sample_time}};
  });
}
// Poses is only a name for a list of number lists; the inner lists are returned just as the reply
// gives them, and their lengths are not checked here.
Poses MotionControl::getFuturePathPointsJoint() {
  return remoteCall<Poses>(d, "getFuturePathPointsJoint");
}

}  // namespace common_interface
}  // namespace kesh
