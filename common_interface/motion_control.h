#pragma once

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// The arguments of MotionControl::moveCircle2: via and end pose, acceleration,
// speed, blend radius, duration, helix, spiral, direction and the number of
// loops. A plain record; a new one has every field zero or empty.
struct ZUDIRO_API CircleParameters {
  std::vector<double> pose_via;
  std::vector<double> pose_to;
  double a = 0.0;
  double v = 0.0;
  double blend_radius = 0.0;
  double duration = 0.0;
  double helix = 0.0;
  double spiral = 0.0;
  double direction = 0.0;
  int loop_times = 0;
};

// One object of exactly ten members named after the fields, dumped in key
// order: {"a","blend_radius","direction","duration","helix","loop_times",
// "pose_to","pose_via","spiral","v"}. Poses are arrays of floats (empty ones
// as []), "loop_times" an integer, the rest floats; a non-finite double is
// written as null. Never throws except std::bad_alloc; thread-safe.
ZUDIRO_API void to_json(nlohmann::json& j, const CircleParameters& param);

// Motion of one robot: moves, speed, servo and follow control, stops,
// conveyor tracking, weaving, path buffers, offsets, the speed fraction, the
// motion queue, the held work object and the future path. Per-robot: one
// object per robot of a client.
//
// Every method makes exactly one remote call with the named parameters shown
// beside it (methods without arguments send none) and returns the
// controller's answer; an int result is the controller's status code,
// returned whatever its value (-1 included), never turned into an exception.
// Nothing is checked, planned, cached or waited for: each value goes as given
// (a non-finite double as null; a string that is not valid UTF-8 fails with
// code -1 before sending), and a call returns when its reply arrives, not
// when the motion ends (poll getExecId for that).
//
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the controller's code, everything else
// (transport, time-out, a result of the wrong JSON type) has code -1. No
// partial result is returned.
// Thread-safe without a lock of its own: calls from several threads meet at
// the connection's request lock, and one that finds it taken for 100 ms fails
// as busy. A facade made without implementation throws VornException(-1)
// from every method.
class ZUDIRO_API MotionControl {
 public:
  MotionControl() = default;
  virtual ~MotionControl();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  MotionControl(const MotionControl&) = delete;
  MotionControl& operator=(const MotionControl&) = delete;

  // Point-to-point and path moves. Joint targets travel as "q", Cartesian
  // ones as "pose"; the resume variants and moveSpline carry no
  // "blend_radius", moveProcess no "duration".
  int moveJoint(const std::vector<double>& q, double a, double v, double blend_radius,
                double duration);
  int resumeMoveJoint(const std::vector<double>& q, double a, double v, double duration);
  int moveLine(const std::vector<double>& pose, double a, double v, double blend_radius,
               double duration);
  int resumeMoveLine(const std::vector<double>& pose, double a, double v, double duration);
  int moveProcess(const std::vector<double>& pose, double a, double v, double blend_radius);
  int moveSpline(const std::vector<double>& q, double a, double v, double duration);
  // "via_pose", "end_pose", "a", "v", "blend_radius", "duration".
  int moveCircle(const std::vector<double>& via_pose, const std::vector<double>& end_pose, double a,
                 double v, double blend_radius, double duration);
  // The record as the one parameter "param" (see to_json above).
  int moveCircle2(const CircleParameters& param);
  int setCirclePathMode(int mode);
  // "poses": one array per pose, in the caller's order.
  int moveIntersection(const std::vector<std::vector<double>>& poses, double a, double v,
                       double main_pipe_radius, double sub_pipe_radius, double normal_distance,
                       double normal_alpha);

  // Speed, servo and follow control. Speed commands send "qd"/"xd", "a" and
  // "t" (no "v").
  int speedJoint(const std::vector<double>& qd, double a, double t);
  int resumeSpeedJoint(const std::vector<double>& qd, double a, double t);
  int speedLine(const std::vector<double>& xd, double a, double t);
  int resumeSpeedLine(const std::vector<double>& xd, double a, double t);
  int servoJoint(const std::vector<double>& q, double a, double v, double t, double lookahead_time,
                 double gain);
  int setServoMode(bool enable);
  bool isServoModeEnabled();
  int followJoint(const std::vector<double>& q);
  int followLine(const std::vector<double>& pose);

  // Stopping and resuming. The stops send "acc" (line stops also
  // "acc_rot"). restoPath restores what storePath stored.
  int stopJoint(double acc);
  int resumeStopJoint(double acc);
  int stopLine(double acc, double acc_rot);
  int resumeStopLine(double acc, double acc_rot);
  int stopMove(bool quick, bool all_tasks);
  int startMove();
  int storePath(bool keep_sync);
  int restoPath();
  int clearPath();

  // Conveyor tracking.
  int conveyorTrackLine(int encoder_id, const std::vector<double>& direction, int tick_per_meter);
  int conveyorTrackCircle(int encoder_id, const std::vector<double>& center, int tick_per_revo,
                          bool rotate_tool);
  int conveyorTrackStop(double a);

  // Weaving. `params` goes as one JSON string, its content not parsed.
  int weaveStart(const std::string& params);
  int weaveEnd();

  // Path buffers, named by the caller: alloc, append (in batches), eval,
  // valid (until true), move; free releases one.
  int pathBufferAlloc(const std::string& name, int type, int size);
  int pathBufferAppend(const std::string& name, const std::vector<std::vector<double>>& waypoints);
  int pathBufferEval(const std::string& name, const std::vector<double>& a,
                     const std::vector<double>& v, double t);
  bool pathBufferValid(const std::string& name);
  int movePathBuffer(const std::string& name);
  int pathBufferFree(const std::string& name);
  std::vector<std::string> pathBufferList();

  // Joint and path offsets, each used between its enable and disable.
  int jointOffsetEnable();
  int jointOffsetSet(const std::vector<double>& offset, int type);
  int jointOffsetDisable();
  int pathOffsetEnable();
  int pathOffsetSet(const std::vector<double>& offset, int type);
  int pathOffsetDisable();

  // Speed fraction.
  int setSpeedFraction(double fraction);
  double getSpeedFraction();
  int speedFractionCritical(bool enable);
  bool isSpeedFractionCritical();

  // Motion queue and progress. getExecId is the id of the command being
  // executed, -1 when none runs.
  int getExecId();
  int getQueueSize();
  int getTrajectoryQueueSize();
  double getProgress();
  double getMotionLeftTime(int id);
  double getDuration(int id);
  std::vector<double> getPauseJointPositions();
  double getEqradius();

  // The held work object: module name and mounting pose.
  int setWorkObjectHold(const std::string& module_name, const std::vector<double>& mounting_pose);
  // The result must be an array whose element 1 (read first) is an array of
  // numbers and whose element 0 is a string; further elements are ignored.
  // Otherwise code -1 with the JSON library's text: "cannot use at() with
  // <type>" for a non-array, "array index 1 is out of range" for a short
  // one, "type must be ..." for an element of the wrong type.
  std::tuple<std::string, std::vector<double>> getWorkObjectHold();

  // Future path: joint vectors sampled at the period set.
  int setFuturePointSamplePeriod(double sample_time);
  std::vector<std::vector<double>> getFuturePathPointsJoint();

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
