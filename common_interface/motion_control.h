#pragma once

/// \file
/// Motion of one robot: MotionControl and the circle-move record.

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

/// The arguments of MotionControl::moveCircle2: via and end pose, acceleration,
/// speed, blend radius, duration, helix, spiral, direction and the number of
/// loops. A plain record; a new one has every field zero or empty.
struct ZUDIRO_API CircleParameters {
  std::vector<double> pose_via;  ///< The via pose.
  std::vector<double> pose_to;   ///< The end pose.
  double a = 0.0;                ///< The acceleration.
  double v = 0.0;                ///< The speed.
  double blend_radius = 0.0;     ///< The blend radius.
  double duration = 0.0;         ///< The duration.
  double helix = 0.0;            ///< The helix, sent as given.
  double spiral = 0.0;           ///< The spiral, sent as given.
  double direction = 0.0;        ///< The direction, sent as given.
  int loop_times = 0;            ///< The number of loops.
};

/// Writes a CircleParameters record as its JSON object, the "param" of moveCircle2.
/// Exactly ten members named after the fields, dumped in key order: "a", "blend_radius",
/// "direction", "duration", "helix", "loop_times", "pose_to", "pose_via", "spiral", "v".
/// Poses are arrays of floats (empty ones as []), "loop_times" an integer, the rest floats; a
/// non-finite double is written as null. Never throws except std::bad_alloc; thread-safe.
ZUDIRO_API void to_json(nlohmann::json& j, const CircleParameters& param);

/// Motion of one robot: moves, speed, servo and follow control, stops,
/// conveyor tracking, weaving, path buffers, offsets, the speed fraction, the
/// motion queue, the held work object and the future path. Per-robot: one
/// object per robot of a client.
///
/// Every method makes exactly one remote call with the named parameters shown
/// beside it (methods without arguments send none) and returns the
/// controller's answer; an int result is the controller's status code,
/// returned whatever its value (-1 included), never turned into an exception.
/// Nothing is checked, planned, cached or waited for: each value goes as given
/// (a non-finite double as null; a string that is not valid UTF-8 fails with
/// code -1 before sending), and a call returns when its reply arrives, not
/// when the motion ends (poll getExecId for that).
///
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the controller's code, everything else
/// (transport, time-out, a result of the wrong JSON type) has code -1. No
/// partial result is returned.
/// Thread-safe without a lock of its own: calls from several threads meet at
/// the connection's request lock, and one that finds it taken for 100 ms fails
/// as busy. A facade made without implementation throws VornException(-1)
/// from every method.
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
  /// Moves the joints to the joint vector q (radians) with acceleration a and speed v.
  /// blend_radius and duration go with it; the result comes when the controller has taken
  /// the move (0: accepted), not when the move ends.
  int moveJoint(const std::vector<double>& q, double a, double v, double blend_radius,
                double duration);
  /// The resume form of moveJoint: joints to q (radians) with a, v and duration, no blend radius.
  int resumeMoveJoint(const std::vector<double>& q, double a, double v, double duration);
  /// Moves the tool in a straight line to pose (x, y, z in metres, rx, ry, rz in radians).
  /// a is the acceleration and v the speed; blend_radius and duration go with them.
  int moveLine(const std::vector<double>& pose, double a, double v, double blend_radius,
               double duration);
  /// The resume form of moveLine: to pose (metres, radians) with a, v and duration.
  /// It carries no blend radius.
  int resumeMoveLine(const std::vector<double>& pose, double a, double v, double duration);
  /// Process move to pose (metres, radians) with a, v and blend_radius; it carries no duration.
  int moveProcess(const std::vector<double>& pose, double a, double v, double blend_radius);
  /// Spline move through the joint vector q (radians) with a, v and duration; no blend radius.
  int moveSpline(const std::vector<double>& q, double a, double v, double duration);
  // "via_pose", "end_pose", "a", "v", "blend_radius", "duration".
  /// Circular move through via_pose to end_pose (poses in metres and radians).
  /// a, v, blend_radius and duration as in moveLine.
  int moveCircle(const std::vector<double>& via_pose, const std::vector<double>& end_pose, double a,
                 double v, double blend_radius, double duration);
  // The record as the one parameter "param" (see to_json above).
  /// Circular move described by one CircleParameters record (helix, spiral and loops included).
  /// Python: always raises TypeError, the record having no Python class.
  int moveCircle2(const CircleParameters& param);
  /// Sets the controller's circle path mode (a value of the controller's).
  int setCirclePathMode(int mode);
  // "poses": one array per pose, in the caller's order.
  /// Intersection move through poses (metres, radians), for a main and a sub pipe.
  /// main_pipe_radius and sub_pipe_radius are the pipes' radii; normal_distance and normal_alpha
  /// go with them.
  int moveIntersection(const std::vector<std::vector<double>>& poses, double a, double v,
                       double main_pipe_radius, double sub_pipe_radius, double normal_distance,
                       double normal_alpha);

  // Speed, servo and follow control. Speed commands send "qd"/"xd", "a" and
  // "t" (no "v").
  /// Joint speed command: the joint speeds qd, one per joint, with acceleration a and t.
  /// t, a time in seconds, is passed to the controller as given.
  int speedJoint(const std::vector<double>& qd, double a, double t);
  /// The resume form of speedJoint: joint speeds qd with acceleration a and t.
  /// t, a time in seconds, is passed to the controller as given.
  int resumeSpeedJoint(const std::vector<double>& qd, double a, double t);
  /// Cartesian speed command: the tool speed vector xd with acceleration a and t.
  /// t, a time in seconds, is passed to the controller as given.
  int speedLine(const std::vector<double>& xd, double a, double t);
  /// The resume form of speedLine: tool speed vector xd with acceleration a and t.
  /// t, a time in seconds, is passed to the controller as given.
  int resumeSpeedLine(const std::vector<double>& xd, double a, double t);
  /// Servo step towards the joint vector q (radians): a, v, t, lookahead_time and gain go with it.
  /// t and lookahead_time, times in seconds, and gain are passed to the controller as given.
  int servoJoint(const std::vector<double>& q, double a, double v, double t, double lookahead_time,
                 double gain);
  /// Switches the controller's servo mode on (true) or off (false).
  int setServoMode(bool enable);
  /// Whether the controller's servo mode is on.
  bool isServoModeEnabled();
  /// Follow command towards the joint vector q (radians).
  int followJoint(const std::vector<double>& q);
  /// Follow command towards pose (metres, radians).
  int followLine(const std::vector<double>& pose);

  // Stopping and resuming. The stops send "acc" (line stops also
  // "acc_rot"). restoPath restores what storePath stored.
  /// Stops the joint-space motion with the acceleration acc.
  int stopJoint(double acc);
  /// The resume form of stopJoint, with the acceleration acc.
  int resumeStopJoint(double acc);
  /// Stops the Cartesian motion with the acceleration acc and the rotational one acc_rot.
  int stopLine(double acc, double acc_rot);
  /// The resume form of stopLine, with the accelerations acc and acc_rot.
  int resumeStopLine(double acc, double acc_rot);
  /// Stops the motion; quick asks for a quick stop, all_tasks for the motions of every task.
  int stopMove(bool quick, bool all_tasks);
  /// Starts the motion again, the counterpart of stopMove.
  int startMove();
  /// Stores the current path for restoPath; keep_sync goes with it as "keep_sync".
  int storePath(bool keep_sync);
  /// Restores the path that storePath stored (the controller's name for it).
  int restoPath();
  /// Asks the controller to clear the path.
  int clearPath();

  // Conveyor tracking.
  /// Tracks a conveyor moving straight along direction, counted by the encoder encoder_id.
  /// tick_per_meter: the encoder's ticks per metre.
  int conveyorTrackLine(int encoder_id, const std::vector<double>& direction, int tick_per_meter);
  /// Tracks a conveyor turning about center, counted by the encoder encoder_id.
  /// tick_per_revo: the encoder's ticks per revolution; rotate_tool turns the tool with it.
  int conveyorTrackCircle(int encoder_id, const std::vector<double>& center, int tick_per_revo,
                          bool rotate_tool);
  /// Stops conveyor tracking with the acceleration a.
  int conveyorTrackStop(double a);

  // Weaving. `params` goes as one JSON string, its content not parsed.
  /// Starts weaving with params, sent as one JSON string whose content is not parsed here.
  int weaveStart(const std::string& params);
  /// Ends weaving.
  int weaveEnd();

  // Path buffers, named by the caller: alloc, append (in batches), eval,
  // valid (until true), move; free releases one.
  /// Allocates the path buffer name for size waypoints of the kind type (2: joint vectors).
  int pathBufferAlloc(const std::string& name, int type, int size);
  /// Appends one batch of waypoints (joint vectors for a buffer of type 2) to the buffer name.
  int pathBufferAppend(const std::string& name, const std::vector<std::vector<double>>& waypoints);
  /// Has the controller evaluate the filled buffer name with the sequences a and v and the value t.
  /// a and v may be empty; t, a time in seconds, is passed to the controller as given.
  int pathBufferEval(const std::string& name, const std::vector<double>& a,
                     const std::vector<double>& v, double t);
  /// Whether the evaluated buffer name can be run; ask again until it answers true.
  bool pathBufferValid(const std::string& name);
  /// Runs the motion along the buffer name.
  int movePathBuffer(const std::string& name);
  /// Releases the buffer name.
  int pathBufferFree(const std::string& name);
  /// Names of the path buffers the controller holds.
  std::vector<std::string> pathBufferList();

  // Joint and path offsets, each used between its enable and disable.
  /// Switches the joint offset on; jointOffsetSet then gives its values.
  int jointOffsetEnable();
  /// Sets the joint offset values offset, of the kind type (a value of the controller's).
  int jointOffsetSet(const std::vector<double>& offset, int type);
  /// Switches the joint offset off.
  int jointOffsetDisable();
  /// Switches the path offset on; pathOffsetSet then gives its values.
  int pathOffsetEnable();
  /// Sets the path offset values offset, of the kind type (a value of the controller's).
  int pathOffsetSet(const std::vector<double>& offset, int type);
  /// Switches the path offset off.
  int pathOffsetDisable();

  // Speed fraction.
  /// Sets the speed fraction, which the controller keeps.
  int setSpeedFraction(double fraction);
  /// The controller's speed fraction.
  double getSpeedFraction();
  /// Sets whether the speed fraction is critical (true) or not.
  int speedFractionCritical(bool enable);
  /// Whether the speed fraction is critical.
  bool isSpeedFractionCritical();

  // Motion queue and progress. getExecId is the id of the command being
  // executed, -1 when none runs.
  /// Id of the motion command the controller is executing, -1 when none runs.
  /// Poll it to follow a move: it stays the move's id until the move ends.
  int getExecId();
  /// Number of commands in the controller's motion queue.
  int getQueueSize();
  /// Number of entries in the controller's trajectory queue.
  int getTrajectoryQueueSize();
  /// Progress of the motion being executed, as the controller reports it.
  double getProgress();
  /// Time left of the motion command id (an id of getExecId), as the controller reports it.
  double getMotionLeftTime(int id);
  /// Duration of the motion command id (an id of getExecId), as the controller reports it.
  double getDuration(int id);
  /// Joint positions (radians) at which the motion was paused.
  std::vector<double> getPauseJointPositions();
  /// The equivalent radius the controller reports.
  double getEqradius();

  // The held work object: module name and mounting pose.
  /// Sets the work object the robot holds: its module name and mounting pose.
  int setWorkObjectHold(const std::string& module_name, const std::vector<double>& mounting_pose);
  /// The work object the robot holds: (module name, mounting pose).
  /// The result must be an array whose element 1 (read first) is an array of numbers and whose
  /// element 0 is a string; further elements are ignored. Otherwise code -1 with the JSON
  /// library's text: "cannot use at() with <type>" for a non-array, "array index 1 is out of
  /// range" for a short one, "type must be ..." for an element of the wrong type.
  std::tuple<std::string, std::vector<double>> getWorkObjectHold();

  // Future path: joint vectors sampled at the period set.
  /// Sets the period at which getFuturePathPointsJoint samples the coming path.
  int setFuturePointSamplePeriod(double sample_time);
  /// The coming points of the path as joint vectors (radians), sampled at the period set.
  std::vector<std::vector<double>> getFuturePathPointsJoint();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
