#pragma once

/// \file
/// The robot service's C++ interface: ServiceInterface and the robot-event record.

#include <memory>
#include <string>
#include <vector>

#include "common_interface/export.h"
#include "robot_service/rs_offline_types.h"
#include "robot_service/rs_safety_types.h"
#include "robot_service/rs_teach_types.h"
#include "robot_service/rs_track_types.h"
#include "robot_service/rs_types.h"

namespace vorn_robot_namespace {

/// One robot event for the robot-event callback; lives only during the call.
struct RobotEventInfo {
  int eventType;  ///< The event's kind, derived from the message code (10000 when unlisted).
  int eventCode;  ///< The controller message's code.
  std::string eventText;  ///< The code's text with the message's arguments filled in.
};

}  // namespace vorn_robot_namespace

/// The robot service: a second programming interface for native programs on
/// top of the JSON-RPC client and the real-time client. Operations return int
/// result codes (0 success; RobotErrorCode values; 30000 unsupported).
///
/// Error convention: an operation "under the convention" catches the
/// VornException of its remote calls, writes its what() and a newline to
/// standard error and answers the mapped code (-1/-2 10004, -3 10003, -4/-5
/// 10008, -6 10007, -7 10010, others 10008); other exception types pass
/// through. A per-robot operation on a service that holds no robot interface
/// (never logged in, or its JSON-RPC login failed) answers 10004 the same way.
/// An answer with fewer values than the operation reads answers 10010.
/// Argument rejections print their text and a newline on standard output.
///
/// Threads: operations run on the caller's thread and lock nothing except the
/// callback slots, the global waypoints and the offline track; a caller that
/// shares one service between threads serialises its calls itself. The
/// real-time handlers run on the real-time client's thread.
class ZUDIRO_API ServiceInterface {
 public:
  /// Creates a service that is not connected, with its JSON-RPC and real-time clients.
  /// The real-time client's receive thread starts here; throws std::system_error when it
  /// cannot start. Nothing is sent until robotServiceLogin.
  ServiceInterface();
  // Releases everything without a remote call of its own; the clients log
  // out and disconnect when this held their last reference. Safe to run on
  // the real-time thread (from inside a service callback).
  ~ServiceInterface();
  ServiceInterface(const ServiceInterface&) = delete;
  ServiceInterface& operator=(const ServiceInterface&) = delete;
  ServiceInterface(ServiceInterface&&) = delete;
  ServiceInterface& operator=(ServiceInterface&&) = delete;

  // ---- records: neutral states (never throw) --------------------------------
  /// Sets the position to x = y = z = 0 metres.
  static void initPosDataType(vorn_robot_namespace::Pos& pos);
  /// Sets the orientation to the identity quaternion (w 1, x, y, z 0).
  static void initOriDataType(vorn_robot_namespace::Ori& ori);
  /// Zeroes the six joint angles of the waypoint.
  /// Its position and orientation stay as they were.
  static void initWayPointDataType(vorn_robot_namespace::wayPoint_S& wp);
  /// Sets the tool to position 0 and the identity orientation (w 1): no tool.
  static void initToolInEndDescDataType(vorn_robot_namespace::ToolInEndDesc& tool);
  /// Sets the six inertia components to 0.
  static void initToolInertiaDataType(vorn_robot_namespace::ToolInertia& inertia);
  /// Sets every field of the tool load to 0: centre of mass, payload (kg) and inertia.
  static void initToolDynamicsParamDataType(vorn_robot_namespace::ToolDynamicsParam& param);
  /// Sets the relative offset to disabled, zero position and identity orientation.
  static void initMoveRelativeDataType(vorn_robot_namespace::MoveRelative& rel);
  /// Sets the frame to the base frame (type 0, method 0), zero joint angles and no tool.
  static void initCoordCalibrateByJointAngleAndToolDataType(
      vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& coord);

  // ---- result texts ---------------------------------------------------------
  /// Returns the text of a service result code, such as "Parameter error." for 10002.
  /// "" for a code without a text (30000, 21007, 21104, 1001 to 1003, any unknown code).
  /// Needs no connection; thread-safe, the texts are built once and never move.
  std::string getErrDescByCode(vorn_robot_namespace::RobotErrorCode code);

  // ---- login and logout (under the convention) ------------------------------
  /// Logs in: JSON-RPC on port + 4 (the controller's first robot), real-time on port + 10.
  /// Request time-out 1000 ms; then subscribes the real-time state and message topics.
  /// 0; 10003 when a connect or login failed (the rest still runs); -1 with "Set message
  /// topic fail!" on standard output when the message topic cannot be set, which a failed
  /// real-time connect brings: so -1, not 10003, with no controller at the address. After a
  /// logout or a lost channel it reconnects what is missing and answers 0; while fully
  /// logged in it answers 10003 and subscribes no topic twice.
  int robotServiceLogin(const char* host, int port, const char* user, const char* password);
  /// Logs in as above, then reads the robot's DH parameters and its robot type.
  /// -1 when a DH list ("a", "d", "alpha", "theta") does not hold six values (both
  /// references unchanged); a robot-type text without a match leaves type unchanged.
  /// The login's own code when it failed; dh.spare is never written.
  int robotServiceLogin(const char* host, int port, const char* user, const char* password,
                        vorn_robot_namespace::RobotType& type,
                        vorn_robot_namespace::RobotDhPara& dh);
  /// Logs both clients out: real-time topics stop, JSON-RPC requests then fail (10004).
  /// Both connections stay open until the service is destroyed. 0.
  int robotServiceLogout();
  /// Writes whether the JSON-RPC channel is logged in; returns the same as 1 or 0.
  /// Asks the controller nothing.
  int robotServiceGetConnectStatus(bool& connected);
  /// Returns the library's interface version (the project version, "0.22.3").
  /// Needs no connection.
  std::string getVersion();
  /// Writes the controller's control-software version code as decimal text.
  /// The whole string is replaced. 0. Throws VornException on a failed request
  /// (not under the convention).
  int robotServiceGetServerVersionInfo(std::string& version);

  // ---- callbacks ------------------------------------------------------------
  // Each fills its slot (function and argument together) unless fn is null;
  // 0. The callbacks run on the real-time thread under the callback lock: a
  // callback that calls a registration or push switch of the same service
  // deadlocks.
  /// Registers the joint-status callback: six JointStatus records per real-time packet.
  /// Called 50 times a second once logged in; speeds in degrees per second, currents
  /// times 1000. A null fn keeps the earlier registration. 0.
  int robotServiceRegisterRealTimeJointStatusCallback(
      vorn_robot_namespace::RealtimeJointStatusCallback fn, void* arg);
  /// Registers the road-point callback: the current waypoint per real-time packet.
  /// The waypoint holds the actual TCP pose and the actual joint angles (radians), 50
  /// times a second. A null fn keeps the earlier registration. 0.
  int robotServiceRegisterRealTimeRoadPointCallback(
      vorn_robot_namespace::RealtimeRoadPointCallback fn, void* arg);
  /// Registers the end-speed callback; it is kept but the service never calls it. 0.
  int robotServiceRegisterRealTimeEndSpeedCallback(
      vorn_robot_namespace::RealtimeEndSpeedCallback fn, void* arg);
  /// Registers the robot-event callback: one call per controller message.
  /// The event carries its type, the message code and the filled-in text; the record
  /// lives only during the call. A null fn keeps the earlier registration. 0.
  int robotServiceRegisterRobotEventInfoCallback(vorn_robot_namespace::RobotEventCallback fn,
                                                 void* arg);
  /// Registers the move-step callback, called with step 0 on every real-time packet.
  /// A null fn keeps the earlier registration. 0.
  int robotServiceRegisterMovepStepNumNotifyCallback(
      vorn_robot_namespace::MovepStepNumNotifyCallback fn, void* arg);
  /// Forwards the JSON-RPC client's log records (level and text) to fn.
  /// Runs on the thread that writes the record. 10002 for a null fn.
  int robotServiceRegisterLogPrintCallback(vorn_robot_namespace::LogPrintCallback fn, void* arg);
  /// With false, empties the joint-status callback's slot; true changes nothing.
  /// After false only a new registration brings the callback back. 0. false from inside a
  /// service callback deadlocks.
  int robotServiceSetRealTimeJointStatusPush(bool enable);
  /// With false, empties the road-point callback's slot; true changes nothing.
  /// After false only a new registration brings the callback back. 0. false from inside a
  /// service callback deadlocks.
  int robotServiceSetRealTimeRoadPointPush(bool enable);
  /// With false, empties the end-speed callback's slot; true changes nothing.
  /// After false only a new registration fills it again. 0. false from inside a service
  /// callback deadlocks.
  int robotServiceSetRealTimeEndSpeedPush(bool enable);

  // ---- move profile (no remote call) ----------------------------------------
  // Joint limits: every |value| <= 180 or 10018 with a printed text.
  /// Sets the profile's six joint acceleration limits, sent to the controller unconverted.
  /// The joint moves send only joint 1's value, and as "v" (the speed limit goes as "a").
  /// 10018 with "moveMaxAcc is greater than 180°/s2!" printed when a value is refused.
  int robotServiceSetGlobalMoveJointMaxAcc(const vorn_robot_namespace::JointVelcAccParam& p);
  /// Sets the profile's six joint speed limits, sent to the controller unconverted.
  /// The joint moves send only joint 1's value, and as "a"; a joint jog uses its joint's.
  /// 10018 with "moveMaxVelc is greater than 180°/s!" printed when a value is refused.
  int robotServiceSetGlobalMoveJointMaxVelc(const vorn_robot_namespace::JointVelcAccParam& p);
  /// Copies out the profile's six joint acceleration limits (0 until the profile reset).
  void robotServiceGetGlobalMoveJointMaxAcc(vorn_robot_namespace::JointVelcAccParam& p);
  /// Copies out the profile's six joint speed limits (0 until the profile reset).
  void robotServiceGetGlobalMoveJointMaxVelc(vorn_robot_namespace::JointVelcAccParam& p);
  /// Sets the end's linear acceleration limit of line moves (m/s², 1.0 at first).
  /// 0 for a magnitude of at most 2.0; else 10018, "moveMaxAcc is greater than 2m/s2!" printed
  /// and the limit kept (NaN too).
  int robotServiceSetGlobalMoveEndMaxLineAcc(double value);
  /// Sets the end's linear speed limit of line moves (m/s, 1.0 at first).
  /// 0 for a magnitude of at most 2.0; else 10018, "moveMaxVelc is greater than 2m/s!" printed
  /// and the limit kept (NaN too).
  int robotServiceSetGlobalMoveEndMaxLineVelc(double value);
  /// Sets the end's angular acceleration limit (rad/s², 1.0 at first).
  /// It is the acceleration of the joint teach moves and of the joint stops (teach stop, move
  /// stops). 0 for a magnitude of at most 2.0; else 10018, "moveMaxAcc is greater than 2m/s2!"
  /// printed and the limit kept (NaN too).
  int robotServiceSetGlobalMoveEndMaxAngleAcc(double value);
  /// Sets the end's angular speed limit (rad/s, 1.0 at first).
  /// It is the speed of the rotating teach moves. 0 for a magnitude of at most 2.0; else 10018,
  /// "moveMaxVelc is greater than 2m/s!" printed and the limit kept (NaN too).
  int robotServiceSetGlobalMoveEndMaxAngleVelc(double value);
  /// Copies out the end's linear acceleration limit (m/s²).
  void robotServiceGetGlobalMoveEndMaxLineAcc(double& value);
  /// Copies out the end's linear speed limit (m/s).
  void robotServiceGetGlobalMoveEndMaxLineVelc(double& value);
  /// Copies out the end's angular acceleration limit (rad/s²).
  void robotServiceGetGlobalMoveEndMaxAngleAcc(double& value);
  /// Copies out the end's angular speed limit (rad/s).
  void robotServiceGetGlobalMoveEndMaxAngleVelc(double& value);
  /// Sets the blend radius of the moves in metres (0 at first).
  /// 0 for 0 to 0.05 inclusive (compared in single precision); else 10018, "Blend Radius is out
  /// of range!" printed and the radius kept (NaN too).
  int robotServiceSetGlobalBlendRadius(float value);
  /// Returns the blend radius of the moves in metres.
  float robotServiceGetGlobalBlendRadius();
  /// Keeps the jerk-to-acceleration ratio for its getter; no move uses it. 0.
  int robotServiceSetJerkAccRatio(double value);
  /// Copies out the kept jerk-to-acceleration ratio (0 at first).
  void robotServiceGetJerkAccRatio(double& value);
  /// Keeps the number of circle loops for its getter; not checked, no move uses it.
  void robotServiceSetGlobalCircularLoopTimes(int times);
  /// Returns the kept number of circle loops (0 at first and after the profile reset).
  int robotServiceGetGlobalCircularLoopTimes();
  /// Keeps the track playback cycle in seconds for its getter; no move uses it. 0.
  int robotServiceSetTrackPlaybackCycle(double second);
  /// Returns the kept track playback cycle in seconds (0 at first).
  double robotServiceGetTrackPlaybackCycle();

  // ---- global waypoints (thread-safe among themselves) ----------------------
  /// Appends a copy of the waypoint to the global waypoints of the track moves. 0.
  int robotServiceAddGlobalWayPoint(const vorn_robot_namespace::wayPoint_S& wp);
  /// Replaces the caller's list with a copy of the global waypoints.
  void robotServiceGetGlobalWayPointVector(std::vector<vorn_robot_namespace::wayPoint_S>& out);
  /// Empties the global waypoints.
  void robotServiceClearGlobalWayPointVector();

  // ---- relative offset, teach frame, arrival ahead (no validation) ----------
  /// Sets the relative offset that the moves add to their targets, given in the frame.
  /// Applied only while rel.enable is true; position in metres. 0.
  int robotServiceSetMoveRelativeParam(
      const vorn_robot_namespace::MoveRelative& rel,
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame);
  /// Sets the relative offset that the moves add to their targets, in the base frame.
  /// Applied only while rel.enable is true; position in metres. 0.
  int robotServiceSetMoveRelativeParam(const vorn_robot_namespace::MoveRelative& rel);
  /// Sets the frame in which the Cartesian teach moves jog. 0.
  int robotServiceSetTeachCoordinateSystem(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame);
  /// Keeps an arrival-ahead distance (metres) and marks arrival ahead on; no move reads it.
  int robotServiceSetArrivalAheadDistanceMode(double distance);
  /// Keeps an arrival-ahead time in seconds; no move reads it. 0.
  int robotServiceSetArrivalAheadTimeMode(double second);
  /// Keeps an arrival-ahead blend distance (metres); no move reads it. 0.
  int robotServiceSetArrivalAheadBlendDistanceMode(double distance);
  /// Marks arrival ahead off; no move reads it. 0.
  int robotServiceSetNoArrivalAhead();
  /// Resets the move profile to its working values.
  /// Joint limits 25, end line limits 3, waypoints emptied, blend radius 0, loop times 0,
  /// relative offset and profile tool reset; the end angle limits and the rest kept. 0.
  int robotServiceInitGlobalMoveProfile();

  // ---- rotation conversions (pure; never fail) ------------------------------
  /// Converts roll, pitch, yaw (radians, Rz·Ry·Rx) to a unit quaternion. 0.
  static int RPYToQuaternion(const vorn_robot_namespace::Rpy& rpy, vorn_robot_namespace::Ori& ori);
  /// Converts a quaternion to roll, pitch, yaw in radians. 0.
  /// Computed in single precision, each angle rounded through degrees.
  static int quaternionToRPY(const vorn_robot_namespace::Ori& ori, vorn_robot_namespace::Rpy& rpy);

  // ---- forward kinematics (under the convention) ----------------------------
  /// Asks the controller for the flange waypoint of six joint angles (radians).
  /// The waypoint's pose is in metres in the base frame, with the given joint angles.
  /// 10002 when count is not 6 (no request), 10011 when the controller reports a
  /// failure; wp unchanged on any failure.
  int robotServiceRobotFk(const double* jointAngles, int count,
                          vorn_robot_namespace::wayPoint_S& wp);

  // ---- program runner, arm presence, work mode, collision (under the
  // convention; output arguments unchanged on a failure) ---------------------
  /// Starts (0) or stops (1) the controller's program; returns the controller's int answer.
  /// Any other command answers -1 without a request.
  int robotServiceSetRobotPelkStop(unsigned char command);
  /// Pauses (1) or resumes (2) the controller's program; returns its int answer.
  /// Any other command answers -1 without a request.
  int robotServiceSetRobotPelkPause(unsigned char command);
  /// Writes whether the controller's program is running, paused or stopped. 0.
  /// Running, Retracting, Pausing, Stepping: RobotRunning; Paused, Stopping:
  /// RobotPaused; Stopped, Aborting: RobotStopped.
  int robotServiceGetRobotCurrentState(vorn_robot_namespace::RobotState& state);
  /// Writes whether an arm is present: false only for the robot mode Disconnected. 0.
  int robotServiceGetIsRealRobotExist(bool& exists);
  /// Releases a protective stop; returns the controller's int answer unchanged.
  int robotServiceCollisionRecover();
  /// Sets the collision level: keeps it in the service, then sends it to the controller.
  /// 0 whatever the controller answers; the level stays kept when the request fails
  /// (then the mapped code).
  int robotServiceSetRobotCollisionClass(int level);
  /// Asks the controller for its collision level, writes it and keeps it. 0.
  int robotServiceGetRobotCollisionCurrentService(int& level);
  /// Switches the controller's simulation on (RobotModeSimulator) or off (RobotModeReal).
  /// Any other value answers 0 without a request; 0 whatever the controller answers.
  int robotServiceSetRobotWorkMode(vorn_robot_namespace::RobotWorkMode mode);
  /// Asks the controller whether it simulates the arm; writes the work mode. 0.
  int robotServiceGetRobotWorkMode(vorn_robot_namespace::RobotWorkMode& mode);

  // ---- joint data (under the convention) ------------------------------------
  // Answers with fewer values than are read, and values that fit no 64-bit
  // integer where an integer field takes them, answer 10010.
  /// Writes the first six actual joint positions in radians. 0; param unchanged on a failure.
  int robotServiceGetJointAngleInfo(vorn_robot_namespace::JointParam& param);
  /// Writes the flange waypoint of the current joint angles (robotServiceRobotFk's answer).
  /// Any failure of the angle query prints "get joint angle error!" on standard output
  /// and answers 10006.
  int robotServiceGetCurrentWaypointInfo(vorn_robot_namespace::wayPoint_S& waypoint);
  /// Writes the controller's six joint position limits (min and max, radians). 0.
  /// Written once both answers arrived; enable untouched.
  int robotServiceGetJointPositionLimit(vorn_robot_namespace::JointRangeOfMotion& range);
  /// Fills count JointStatus records (joint 1 first) with the controller's values, unscaled.
  /// -1 for a null array before any request; else eight requests (also for a count of 0
  /// or below), integers truncated toward zero (low 32 bits), spare untouched. 0;
  /// nothing written on a failure.
  int robotServiceGetRobotJointStatus(vorn_robot_namespace::JointStatus* status, int count);
  /// Fills count JointCommonData records; answers 30000, not 0, when every request worked.
  /// -1 for a null array; else ten requests per joint, each field written as it arrives
  /// (kept on a failure); also 30000 for a count of 0 or below (no request). The
  /// reserved bytes stay as they were.
  int robotServiceGetJointCommonData(vorn_robot_namespace::JointCommonData* data, int count);

  // ---- diagnosis, force sensor, device information (under the convention) --
  /// Fills the diagnosis record from six queries, each field written as it arrives.
  /// Current, voltage, control-box temperature (truncated, low 8 bits), emergency-stop
  /// flags, power, arm activity; endSpeed and the reserved bytes untouched. 0; 10010 for
  /// a temperature outside the 64-bit range.
  int robotServiceGetRobotDiagnosisInfo(vorn_robot_namespace::RobotDiagnosis& diagnosis);
  /// Writes the first six values of the tool's force sensor, only after the query. 0.
  int robotServerGetToolForceSensorData(vorn_robot_namespace::ForceSensorData& data);
  /// Fills the device information: robot type and subtype, joint and tool versions.
  /// deviceType 0 at once; the other fields (layout in rs_state_types.h) only once all six
  /// answers arrived: texts truncated and NUL-terminated, up to eight joint versions
  /// (unused entries 0). 0.
  int robotServiceGetRobotDevInfoService(vorn_robot_namespace::RobotDevInfo& info);

  // ---- board IO: kinds 0, 1 and 4 to 7 ------------------------------------------
  /// The most entries one group of a listing holds (kinds 0 and 1: configurable, static-link).
  static constexpr int kMaxBoardIoGroupEntries = 4096;
  /// Appends every board IO point of the given kinds with its current value to list.
  /// Kinds in the order given (one given twice is listed twice), each point read by name
  /// (0.0 when that reads nothing). A point count that fails ends that kind's group of points
  /// silently: no code, no text. The list is never cleared. 0, or 10002 for a kind that is not
  /// 0, 1 or 4 to 7 (the other kinds are still listed); never a mapped code.
  int robotServiceGetBoardIOStatus(std::vector<vorn_robot_namespace::RobotIoType> kinds,
                                   std::vector<vorn_robot_namespace::RobotIoDesc>& list);
  /// Appends every board IO point of the given kinds to list, each with the value -1.0.
  /// Reads no point. As the status listing: kinds in the order given, a point count that fails
  /// ends that kind's group silently, the list is never cleared. 0, or 10002 for a kind that is
  /// not 0, 1 or 4 to 7; never a mapped code.
  int robotServiceGetBoardIOConfig(const std::vector<vorn_robot_namespace::RobotIoType>& kinds,
                                   std::vector<vorn_robot_namespace::RobotIoDesc>& list);
  /// Reads one board IO point by kind and address into value. Under the convention.
  /// 10002 with nothing printed for a kind that is not 0, 1 or 4 to 7.
  /// Kinds 4 to 7: 10002 at or above the kind's count. Kinds 0/1: a configurable bit,
  /// else a static-link bit (address - 16) below the sum of both counts, else nothing
  /// read (0); a bit outside 0-31 reads nothing (0). value unchanged when nothing is read.
  int robotServiceGetBoardIOStatus(vorn_robot_namespace::RobotIoType kind, int address,
                                   double& value);
  /// Reads one board IO point by its name into value.
  /// 10002 for a kind that is not 0, 1 or 4 to 7 or a name that does not fit its kind's rule;
  /// otherwise reads by address and answers 0 whatever that read answered.
  int robotServiceGetBoardIOStatus(vorn_robot_namespace::RobotIoType kind, std::string name,
                                   double& value);
  /// Writes one board output by kind and address. Under the convention.
  /// Kind 5 (on when value != 0.0, NaN included) and kind 7 only, any address; 0 once the
  /// controller answered.
  int robotServiceSetBoardIOStatus(vorn_robot_namespace::RobotIoType kind, int address,
                                   double value);
  /// Writes one board output by its name.
  /// Kind 5 with a 7-character name, kind 7 with a 3-character one, else 10002; then
  /// writes by address and answers 0 whatever that answered.
  int robotServiceSetBoardIOStatus(vorn_robot_namespace::RobotIoType kind, std::string name,
                                   double value);

  // ---- joint and line moves, follow mode, arrival wait (under the convention) ---
  /// Moves the tool in a straight line to the pose of six joint angles (radians), by profile.
  /// The profile's end line limits, blend radius and tool become the global ones; its own
  /// offset is added to the pose (the service's relative offset is not applied). With wait,
  /// waits until the joints reach the pose: no time limit while they move. 0; 10011 (forward
  /// kinematics failed), 10001 (moveLine answered non-zero), 10012 (the wait's inverse
  /// kinematics failed 12 times), 10021 (the joints stood still 3 s short of the pose), 10010
  /// (an answer with fewer than six values), a mapped code.
  int robotServiceLineMove(const vorn_robot_namespace::MoveProfile_t& profile,
                           const double* jointAngles, bool wait);
  /// Moves the tool in a straight line to the pose of the waypoint's joint angles.
  /// Only the joint angles are read; the service's relative offset applies when enabled. With
  /// wait, waits for the move to end (waitarrive): no time limit once the motion runs. 0;
  /// 10001 (moveLine answered non-zero), 10011 (forward kinematics failed), 21104 (the
  /// offset's inverse kinematics failed), 10010 (an answer with fewer than six values), -1 (a
  /// controller message came first), a mapped code.
  int robotServiceLineMove(const vorn_robot_namespace::wayPoint_S& wp, bool wait);
  /// Moves the tool in a straight line to the pose of six joint angles (radians).
  /// The relative offset, wait and codes as the waypoint form: 0, 10001, 10011, 21104, 10010,
  /// -1, a mapped code.
  int robotServiceLineMove(const double* jointAngles, bool wait);
  /// Moves the joints to six joint angles (radians) with a profile.
  /// The profile's joint limits, blend radius and tool become the global ones. Its own offset
  /// moves the target pose in the end frame; in a base or user frame it goes to the
  /// controller's path offset, turned off again once the move returned. Then moves as the
  /// joint-angle form (the service's relative offset applies too). 10011 (forward kinematics
  /// failed), 21104 (inverse kinematics failed), 10010 (an answer with fewer than six values),
  /// a mapped code, or the joint-angle form's result.
  int robotServiceJointMove(const vorn_robot_namespace::MoveProfile_t& profile,
                            const double* jointAngles, bool wait);
  /// Moves the joints to the waypoint's joint angles (only those are read).
  /// The service's relative offset applies when enabled. With wait, waits for the move to end
  /// (waitarrive): no time limit once the motion runs. 0; 10001 (moveJoint answered non-zero),
  /// 10011 (the offset's forward kinematics failed), 21104 (its inverse kinematics failed),
  /// 10010 (an answer with fewer than six values), -1 (a controller message came first), a
  /// mapped code.
  int robotServiceJointMove(const vorn_robot_namespace::wayPoint_S& wp, bool wait);
  /// Moves the joints to six joint angles (radians).
  /// The relative offset, wait and codes as the waypoint form: 0, 10001, 10011, 21104, 10010,
  /// -1, a mapped code.
  int robotServiceJointMove(const double* jointAngles, bool wait);
  /// Sends six joint angles (radians) as one follow-mode joint target; does not wait.
  /// The controller's followJoint answer unchanged, or a mapped code.
  int robotServiceFollowModeJointMove(const double* jointAngles);
  /// Appends the waypoint of six joint angles (radians) to the global waypoints.
  /// Its pose comes from the controller's forward kinematics (a code other than 0:
  /// 10001, nothing added). 0.
  int robotServiceAddGlobalWayPoint(const double* jointAngles);
  /// Waits for the motion just commanded to end, polling the execution id every 50 ms.
  /// 0 when it ended, -1 when a controller message arrived before any motion was seen;
  /// a failed read answers its mapped code. No time limit once a motion runs.
  int waitarrive();
  // Offline track, position streaming, identification placeholders, tool
  // calibration.
  // The offline track: joint waypoints collected in the service, played by the
  // controller through its path buffer "rec". Every access to the track holds
  // the track lock, so the track operations are thread-safe among themselves.
  /// Appends the waypoints at the end of the offline track, together and in order.
  /// 0. Throws std::bad_alloc only (the track unchanged).
  int robotServiceOfflineTrackWaypointAppend(
      const std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  /// Appends a track file to the offline track: one waypoint of six joint angles per line.
  /// Each line (line feed; a final line feed ends the last line) holds up to six joint
  /// angles (radians) read as formatted doubles with exactly one non-blank separator
  /// character between two numbers (blanks may precede it); a line stops at its sixth
  /// number or at the first text that does not continue that pattern, an out-of-range
  /// number included; angles not read are 0, and so are position and orientation. Any
  /// number of lines; the file is read piecewise and the track keeps the six joint angles
  /// of a waypoint only (48 bytes). 0; 10001 for a file without lines; 10002 with "sdk
  /// log: file not exist." on standard output when it cannot be opened (or path is null),
  /// and with a text when a line is longer than kOfflineTrackFileMaxLineLength characters
  /// (1 MiB, service_offline.h) or the file cannot be read; the track is unchanged
  /// whenever the result is not 0. Holds the track lock while it reads, so the file's
  /// waypoints stay together. Throws std::bad_alloc only (the track unchanged).
  int robotServiceOfflineTrackWaypointAppend(const char* path);
  /// Empties the offline track, then frees the controller's path buffer "rec".
  /// Under the convention; the buffer's answer is not examined: 0, or the mapped code
  /// with the track empty all the same.
  int robotServiceOfflineTrackWaypointClear();
  /// Plays the offline track through the controller's path buffer "rec"; flag has no effect.
  /// Under the convention. Allocates "rec" for the whole track, appends it in groups of 10
  /// joint lists, evaluates it, polls its validity every 5 ms (printing "pathBufferValid "
  /// on standard output after each false answer) and moves along it: 0. Gives up after
  /// kOfflineTrackPollLimit polls (60 s) with a text on standard error and 10001, without
  /// the move. Does not wait for the move to end. Holds the track lock throughout; the
  /// track is kept, so a second start plays it again. The other answers are not examined.
  int robotServiceOfflineTrackMoveStartup(bool flag);
  /// Stops the motion of the offline track (robotMoveStop); 0 whatever that returned.
  int robotServiceOfflineTrackMoveStop();
  /// Sends one servo target of six joint angles (radians); returns the controller's answer.
  /// Under the convention; -1 for a null pointer without a request.
  int robotServiceSetRobotPosData2Canbus(double* jointAngles);
  /// Streams the waypoints' joint angles as servo targets, in order and without pause.
  /// The first result other than 0 at once; after each waypoint, 0 with "Leave
  /// Tcp2Canbus Mode!" on standard output once the streaming mode is off (another thread
  /// may switch it). 0 at the end or for an empty list.
  int robotServiceSetRobotPosData2Canbus(
      const std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  // The streaming mode, on after construction. 0; thread-safe.
  /// Switches the streaming mode of robotServiceSetRobotPosData2Canbus on. 0.
  int robotServiceEnterTcp2CanbusMode();
  /// Switches the streaming mode off: a running stream stops after its current waypoint. 0.
  int robotServiceLeaveTcp2CanbusMode();
  // Not available: print a notice on standard output and answer 30000; the
  // list stays unchanged.
  /// Would read the dynamics identification results; not available: 30000.
  int getDynIdentifyResultsService(std::vector<int>& results);
  /// Would run a dynamics excitation trajectory; not available: 30000.
  int startupOfflineExcitTrajService(const char* path,
                                     vorn_robot_namespace::Robot_Dyn_identify_traj kind, int count,
                                     bool flag);
  /// Accepted without effect: reads no argument and answers 0.
  int robotSetReducePara(double ratio, const double* values, int count);
  /// Identifies the tool (TCP) from up to six calibration poses; the controller computes it.
  /// Under the convention. Entry i takes the position of position point i and the
  /// controller's angles of the orientation of orientation point i (the other entries go
  /// as empty lists); the tool gets the identified position and the controller's
  /// quaternion of the identified angles; the answer is the identification's code, the
  /// tool written also when it is not 0. 10002 without a request for more than 6
  /// orientation points or fewer position points than orientation points. A short answer
  /// gives 10010 and leaves the tool unwritten from that value on; a failed request leaves
  /// what was written. The method is not used.
  int robotServiceToolCalibration(
      const std::vector<vorn_robot_namespace::wayPoint_S>& positionPoints,
      const std::vector<vorn_robot_namespace::wayPoint_S>& orientationPoints,
      vorn_robot_namespace::ToolKinematicsOriCalibrateMathod method,
      vorn_robot_namespace::ToolInEndDesc& tool);
  /// Identifies the tool from up to 24 poses: points' positions, global waypoints' orientations.
  /// The orientations are those of the global waypoints of the same index (read under
  /// their lock). 10002 without a request for more than 24 points or fewer global
  /// waypoints than points. The char is not used.
  int robotServiceToolCalibration(const std::vector<vorn_robot_namespace::wayPoint_S>& points,
                                  char method, vorn_robot_namespace::ToolInEndDesc& tool);

  // ---- teach moves, stops, program control, power, start-up and control
  // commands (under the convention, around each whole body) -----------------
  /// Starts a jog (teach move) of one joint or one Cartesian axis at the profile's speed.
  /// s = +1 for a positive direction, -1 otherwise: modes 1-6 joint mode-1 at s * joint
  /// speed (speedJoint, "a" the end angle acceleration); 7-9 along, 10-12 about x/y/z at
  /// s * end line/angle speed (speedLine, "a" the end line acceleration); "t" 100.0.
  /// Other modes send six zeros by the kind of the last teach. A Cartesian jog in a teach
  /// frame other than the base frame is turned into the base frame first; a failed
  /// conversion prints "Failed to set teaching coordinate system" on standard error, sends
  /// nothing and answers its code (10002 for an end frame). The controller's answer.
  /// Thread-safe with the teach stop (the kind is atomic); a concurrent stop sees the new
  /// kind. The jog runs until robotServiceTeachStop.
  int robotServiceTeachStart(vorn_robot_namespace::teach_mode mode, bool direction);
  /// Stops the jog: stopJoint after a joint teach (or none), stopLine after a Cartesian one.
  /// The controller's answer.
  int robotServiceTeachStop();
  /// Stops: a running program (or a state the client does not know) is stopped, else joints.
  /// The controller's answer.
  int robotMoveStop();
  /// Stops fast: a running program (or an unknown state) is aborted, else the joints stop.
  /// The controller's answer.
  int robotMoveFastStop();
  /// Stops (0), pauses (1) or resumes (2) the controller's program: its answer.
  /// Any other command answers 0 without a request.
  int rootServiceRobotMoveControl(vorn_robot_namespace::RobotMoveControlCommand command);
  /// Releases the arm's brakes (the controller's start-up call); the controller's answer.
  int robotServiceReleaseBrake();
  /// Powers the arm on (true) or off (false); the controller's answer.
  int robotServicePowerControl(bool powerOn);
  /// Powers on, releases the brakes, waits for Running, then sets load and start-up values.
  /// Waits at most 5000 polls 1 ms apart; 10001 when the release answers non-zero (then no
  /// wait) or Running never comes. Then in any case sets the tool load, the collision
  /// class and the start-up values, resets the move profile as
  /// robotServiceInitGlobalMoveProfile does (joint limits 25, end line limits 3, blend radius
  /// 0, relative offset and profile tool reset) and empties the global waypoints, and
  /// reports the final mode: Idle 0,
  /// Booting 1, Running 2, PowerOff 4, NoController 7 into state; the other modes print
  /// "Robot mode is ..." on standard output and leave state alone. The last flag has no
  /// effect. 0, 10001 or a mapped code (state unchanged when the final read fails).
  /// Blocks up to about 5 s.
  int rootServiceRobotStartup(const vorn_robot_namespace::ToolDynamicsParam& load,
                              unsigned char collisionClass, bool flag1, bool flag2, int boardMaxAcc,
                              vorn_robot_namespace::ROBOT_SERVICE_STATE& state, bool unused);
  /// Stops the program and powers the arm off (answers ignored).
  /// With wait, polls up to 10000 times (1 ms apart) for PowerOff. 0 or a mapped code.
  int robotServiceRobotShutdown(bool wait);
  /// Powers on, then up to 10 attempts 1 s apart to see Idle and start up.
  /// report prints the progress on standard output and returns a failed start-up's
  /// answer. 0, the failed power-on or start-up answer, or a mapped code. Blocks up to
  /// about 10 s.
  int robotServiceRobotHandShake(bool report);
  /// Carries out a whole-robot command (brakes, power off, force control, start-up flags).
  /// 0 brake release, 1 power off, 4/5 force control off/on (0 whatever the answer);
  /// 8/9 and 12/13 set/clear the start-up flags; other values up to 15 nothing and 0;
  /// above 15 or negative -1 without a request.
  int rootServiceRobotControl(vorn_robot_namespace::RobotControlCommand command);

  // ---- frames, inverse kinematics and user-frame calibration ----------------
  // Poses go through (x, y, z, roll, pitch, yaw) by quaternionToRPY and back
  // by RPYToQuaternion (single-precision steps). TOOL below is the pose of a
  // tool; outputs are written only on success. Remote calls are under the
  // convention.
  /// Computes the tool point's pose in the base frame: the flange pose composed with TOOL.
  /// Local, no request. 0.
  int baseToBaseAdditionalTool(const vorn_robot_namespace::Pos& flangePosition,
                               const vorn_robot_namespace::Ori& flangeOrientation,
                               const vorn_robot_namespace::ToolInEndDesc& tool,
                               vorn_robot_namespace::Pos& toolPosition,
                               vorn_robot_namespace::Ori& toolOrientation);
  /// Converts a row-major rotation matrix (nine doubles) to a unit quaternion.
  /// ori unchanged when the matrix holds a NaN. 0; 10002 for a null matrix.
  int robotServiceOriMatrixToQuaternion(const double* matrix, vorn_robot_namespace::Ori& ori);
  /// Computes the flange orientation in the base frame from the tool's orientation there.
  /// R_flange = R_toolInBase * R_toolInFlange^-1. toolInFlange is only read. 0.
  static int toolOrientation2EndOrientation(vorn_robot_namespace::Ori& toolInFlange,
                                            const vorn_robot_namespace::Ori& toolInBase,
                                            vorn_robot_namespace::Ori& flangeInBase);
  /// Computes the tool orientation in the base frame from the flange's orientation there.
  /// R_tool = R_flangeInBase * R_toolInFlange. toolInFlange is only read. 0.
  static int endOrientation2ToolOrientation(vorn_robot_namespace::Ori& toolInFlange,
                                            const vorn_robot_namespace::Ori& flangeInBase,
                                            vorn_robot_namespace::Ori& toolInBase);
  /// Converts a tool-point pose given in the frame to the flange pose in the base frame.
  /// Type 0 A*inv(TOOL), type 2 (F*A)*inv(TOOL) with F of calculate_Feature_Poses (its
  /// failure returned as it is); other types 10002 without a request.
  int userToBaseCoordinate(const vorn_robot_namespace::Pos& position,
                           const vorn_robot_namespace::Ori& orientation,
                           const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
                           const vorn_robot_namespace::ToolInEndDesc& tool,
                           vorn_robot_namespace::Pos& basePosition,
                           vorn_robot_namespace::Ori& baseOrientation);
  /// Converts a flange pose in the base frame to the tool-point pose in the frame.
  /// Type 0 A*TOOL, type 2 inv(F)*(A*TOOL), other types 10002; type 1 gives the given
  /// tool's pose when the frame's own tool is the identity, else the identity pose (0, no
  /// request).
  int baseToUserCoordinate(const vorn_robot_namespace::Pos& flangePosition,
                           const vorn_robot_namespace::Ori& flangeOrientation,
                           const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
                           const vorn_robot_namespace::ToolInEndDesc& tool,
                           vorn_robot_namespace::Pos& userPosition,
                           vorn_robot_namespace::Ori& userOrientation);
  /// Converts a point (metres) given in the frame to the base frame.
  /// Type 0: the point itself; type 2: the position of F * (x, y, z, pi/2, 0, 0); other
  /// types 10002.
  int userCoordPointToBasePoint(
      const vorn_robot_namespace::Pos& point,
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      vorn_robot_namespace::Pos& basePoint);
  /// Computes the user frame's pose in the base frame (x, y, z, rx, ry, rz) from its points.
  /// 10002 for a type other than 2 (no request); three forward kinematics, then 10011 when
  /// any answered a non-zero code, 10010 for a pose of fewer than six values; with a
  /// non-identity frame tool each flange pose is composed with it; 10015 when the points
  /// define no frame.
  int calculate_Feature_Poses(const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
                              std::vector<double>& pose);
  // Inverse kinematics of a flange pose: the controller solves for the pose
  // composed with its TCP offset (getTcpOffset first; 10010 without a solve
  // when the offset is not six values). The result is the controller's code;
  // the outputs are written from the answer also for a non-zero code and
  // carry the given position and orientation. A solution of fewer than six
  // joint values answers 10010 (the controller's code when that is not 0),
  // outputs untouched.
  /// Asks the controller for every joint solution (radians) of a flange pose.
  /// The list is resized to the number of solutions.
  int robotServiceRobotIk(const vorn_robot_namespace::Pos& position,
                          const vorn_robot_namespace::Ori& orientation,
                          std::vector<vorn_robot_namespace::wayPoint_S>& solutions);
  /// Asks the controller for the joint solution of a flange pose nearest six joint angles.
  /// Reference angles in radians; 10002 for a null pointer.
  int robotServiceRobotIk(const double* jointAngles, const vorn_robot_namespace::Pos& position,
                          const vorn_robot_namespace::Ori& orientation,
                          vorn_robot_namespace::wayPoint_S& waypoint);
  /// Calibrates the user frame of three taught points: origin, position and rotation.
  /// F of calculate_Feature_Poses (its failure returned, nothing written): origin (3)
  /// F's position; position (3) and rotation (9, row-major) the base frame seen from the
  /// user frame, inv(F). 10002 for a null pointer.
  int robotServiceUserCoordinateCalibration(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame, double* position,
      double* rotation, double* origin);
  /// Checks that the frame's three taught points define a user frame: 0 when they do.
  /// calculate_Feature_Poses' result; the frame's pose is discarded.
  int robotServiceCheckUserCoordinate(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame);

  // Tool parameters, tool IO and online modes.
  // All under the convention unless said otherwise; none throws VornException.
  /// Sets the tool (TCP offset) on the controller and keeps it for its getter.
  /// Sends position and the quaternionToRPY angles as the TCP offset (its answer
  /// ignored), keeps the tool, then polls the controller's execution status up to seven
  /// times with 5 ms between polls: 0 once it reads ("setTcpOffset", "FINISHED"), -1
  /// after seven misses. A failed offset leaves the kept tool; a failed poll comes after
  /// it changed.
  int robotServiceSetToolKinematicsParam(const vorn_robot_namespace::ToolInEndDesc& tool);
  /// Sets a TCP offset of six zeros (no tool); the controller's int answer.
  /// The kept tool is not changed.
  int robotServiceSetNoneToolKinematicsParam();
  /// Sets the tool load (mass in kg, centre of mass in metres, inertia) on the controller.
  /// Keeps the load first (also when the request then fails); the controller's int answer.
  int robotServiceSetToolDynamicsParam(const vorn_robot_namespace::ToolDynamicsParam& load);
  /// Sets a tool load of zeros; the controller's int answer. The kept load is not changed.
  int robotServiceSetNoneToolDynamicsParam();
  /// Sets a tool digital output: status 0 switches it on, any other value off.
  /// The controller's int answer.
  int robotServiceSetToolDOStatus(vorn_robot_namespace::ToolDigitalIOAddr point,
                                  vorn_robot_namespace::IO_STATUS status);
  /// Sets the tool digital output named "T_DI/O_00" to "T_DI/O_03" (status 0 on).
  /// Any other name writes point 0. The controller's int answer.
  int robotServiceSetToolDOStatus(std::string name, vorn_robot_namespace::IO_STATUS status);
  /// Sets a tool digital IO point's direction: 0 input, any other value output.
  /// 0 whatever the controller answers.
  int robotServiceSetToolDigitalIOType(vorn_robot_namespace::ToolDigitalIOAddr point,
                                       vorn_robot_namespace::ToolIOType direction);
  /// Reads a tool digital input by name into value (1.0 on, 0.0 off).
  /// The point is numbered by characters 8 and 9 of a 9-character name (no digit: 0); any
  /// other length answers 10002 with nothing printed. value unchanged on a failure.
  int robotServiceGetToolIoStatus(std::string name, double& value);
  /// Appends the tool's digital IO points 0 to 3 with their directions and states to list.
  /// Type 8 input or 9 output, the input state as value; a failed state read prints and
  /// keeps 0.0. A failed direction ends the listing with its code, the entries so far
  /// kept. The list is never cleared. 0.
  int robotServiceGetAllToolDigitalIOStatus(std::vector<vorn_robot_namespace::RobotIoDesc>& list);
  /// Appends the tool's analog inputs 0 and 1 (type 10) with their values to list.
  /// A failed read ends the listing. The list is never cleared. 0.
  int robotServiceGetAllToolAIStatus(std::vector<vorn_robot_namespace::RobotIoDesc>& list);
  /// Writes the tool supply voltage in volts as the controller reports it. 0.
  int robotServiceGetToolPowerVoltageStatus(double& volts);
  /// Writes the tool supply as a type: 12 V OUT_12V, 24 V OUT_24V, anything else OUT_0V. 0.
  int robotServiceGetToolPowerVoltageType(vorn_robot_namespace::ToolPowerType& type);
  /// Sets the tool supply: OUT_12V sends 12 V, OUT_24V 24 V, any other value 0 (off).
  /// The controller's int answer.
  int robotServiceSetToolPowerVoltageType(vorn_robot_namespace::ToolPowerType type);
  /// Sets the tool supply, then the directions of points 0 to 3; always answers 30000.
  /// Each setting is sent whatever the one before answered (unsupported as one operation).
  int robotServiceSetToolPowerTypeAndDigitalIOType(vorn_robot_namespace::ToolPowerType type,
                                                   vorn_robot_namespace::ToolIOType d0,
                                                   vorn_robot_namespace::ToolIOType d1,
                                                   vorn_robot_namespace::ToolIOType d2,
                                                   vorn_robot_namespace::ToolIOType d3);
  /// Writes whether the robot is in online mode: board input "CI00" reads above 0.5.
  /// Always 0: a read that fails or reads nothing writes false (the read prints its failure).
  int robotServiceIsOnlineMode(bool& on);
  /// Writes whether the robot is in online master mode: board input "CI01" reads above 0.5.
  /// Always 0: a read that fails or reads nothing writes false (the read prints its failure).
  int robotServiceIsOnlineMasterMode(bool& on);
  /// Asks the controller's board firmware update with an empty "fw" text.
  /// result is true when the controller answers other than 0. 0; result unchanged on a
  /// failure.
  int robotServiceGetBoardFirmwareUpdateResultService(bool& result);
  /// Sends the board firmware update request; command, image and length are not sent.
  /// The controller's int answer.
  int robotServiceUpdateRobotBoardFirmware(vorn_robot_namespace::update_board_firmware_cmd command,
                                           const void* image, unsigned short length);
  // Tests read the tool caches through it.
  friend struct ServiceToolTestPeer;
  // Safety configuration, regulate-speed mode, parameter caches, operations
  // accepted without effect and unsupported operations.
  //
  /// Sends the safety limits and the operational mode to the controller.
  /// Under the convention (10004 with one standard-error line when never logged in). The
  /// limits go as the first parameter set of an otherwise zero safety-parameter record
  /// ("crc32" 0), then the mode (0 Disabled, 2 Manual, any other Automatic); no mode is
  /// sent when the parameters fail. The controller's answers are not read: 0.
  int robotServiceSetRobotSafetyConfig(const vorn_robot_namespace::RobotSafetyConfig& config);
  // Keep and return a whole copy of the record; no request. 0.
  /// Keeps the regulate-speed parameters (a whole copy) for the regulate-speed mode.
  int robotServiceSetRegulateSpeedModeParam(
      const vorn_robot_namespace::RegulateSpeedModeParamConfig_t& param);
  /// Copies out the kept regulate-speed parameters (zero before the first set).
  int robotServiceGetRegulateSpeedModeParam(
      vorn_robot_namespace::RegulateSpeedModeParamConfig_t& param);
  /// Enables the regulate-speed mode: sets the speed fraction once from joint 1's speed.
  /// false: 0, no request. true (under the convention): reads the joint speeds; with s
  /// the first and r the kept referenceSpeed, 10002 without a further request when s > r
  /// or s / r is not finite (r 0 before the first set), 10010 for an empty answer;
  /// otherwise sends the speed fraction s / r (negative ones too), its answer not read,
  /// and answers 0. Nothing remembers that the mode is on.
  int robotServiceEnableRegulateSpeedMode(bool enable);

  // Parameter caches: no request, work without login, cannot fail. Records
  // are copied byte for byte. Not locked: a getter racing a setter of the
  // same cache may copy a half-written record.
  /// Keeps the six joint ranges (min/max pairs, not enable); answers 10001 nonetheless.
  /// The controller is not told.
  int robotServiceSetJointRangeOfMotion(const vorn_robot_namespace::JointRangeOfMotion& range);
  /// Writes the six kept joint ranges (six zero pairs before a set); enable untouched. 0.
  int robotServiceGetJointRangeOfMotion(vorn_robot_namespace::JointRangeOfMotion& range);
  /// Writes true exactly when joint 6 is kept as -180.0 to 180.0 (exact values). 0.
  int robotServiceGetJoint6Rotate360EnableFlag(bool& enabled);
  /// Copies out the tool last set by robotServiceSetToolKinematicsParam (zero before). 0.
  /// The service's own copy; the controller is not asked.
  int robotServiceGetToolKinematicsParam(vorn_robot_namespace::ToolInEndDesc& tool);
  /// Copies out the load last set by robotServiceSetToolDynamicsParam (zero before). 0.
  /// The service's own copy; the controller is not asked.
  int robotServiceGetToolDynamicsParam(vorn_robot_namespace::ToolDynamicsParam& param);
  /// Keeps the joints parameter record for its getter. 0.
  int robotServiceSetRobotJointsParameter(const vorn_robot_namespace::RobotJointsParameter& param);
  /// Copies out the kept joints parameter record (zero before the first set). 0.
  int robotServiceGetRobotJointsParameter(vorn_robot_namespace::RobotJointsParameter& param);
  /// Keeps the base parameter record for its getter, then answers 30000 (not 0).
  int robotServiceSetRobotBaseParameters(const vorn_robot_namespace::RobotBaseParameters& param);
  /// Copies out the kept base parameter record (zero before the first set). 0.
  int robotServiceGetRobotBaseParameters(vorn_robot_namespace::RobotBaseParameters& param);
  /// Keeps the seam-tracking parameter record for its getter. 0.
  int robotServiceSetSeamTrackingParameters(const vorn_robot_namespace::SeamTracking& param);
  /// Copies out the kept seam-tracking parameter record (zero before the first set). 0.
  int robotServiceGetSeamTrackingParameters(vorn_robot_namespace::SeamTracking& param);
  /// Keeps the recognition parameter record for its getter. 0.
  int robotServiceSetRobotRecognitionParam(
      const vorn_robot_namespace::RobotRecongnitionParam& param);
  /// Copies out the kept recognition parameter record; index is not read. 0.
  int robotServiceGetRobotRecognitionParam(int index,
                                           vorn_robot_namespace::RobotRecongnitionParam& param);

  // Accepted without effect: read no argument, write no output, 0.
  /// Would leave the reduced mode; accepted without effect.
  int robotServiceExitRobotReduceMode();
  /// Would enter the reduced mode; accepted without effect.
  int robotServiceEnterRobotReduceMode();
  /// Would acknowledge a safeguard reset; accepted without effect.
  int robotServiceRobotSafetyguardResetSucc(unsigned char value);
  /// Would clear a reduced-mode error; accepted without effect.
  int robotServiceClearReducedModeError(unsigned char value);
  /// Would clear a system emergency stop; accepted without effect.
  int robotServiceClearSystemEmergencyStop(unsigned char value);
  /// Would report a safety error to the controller; accepted without effect.
  int robotServiceSetRobotPelkError(unsigned char* data, int length);
  /// Would stop the project; accepted without effect (see robotServiceSetRobotPelkStop).
  int robotServiceSetRobotProjectStop();
  /// Would start the project; accepted without effect (see robotServiceSetRobotPelkStop).
  int robotServiceSetRobotProjectStartup();
  /// Would set the board's maximum acceleration; accepted without effect.
  /// Does not touch the start-up's board acceleration.
  int robotServiceSetRobotMaxACC(int value);
  /// Would read the Ethernet device name; accepted without effect: name is left as it was.
  int robotServiceGetRobotEthernetDeviceName(std::string& name);
  /// Writes true as the communication status, without asking the controller. 0.
  int robotServiceGetMacCommunicationStatus(bool& status);

  // Unsupported: read no argument (null pointers are fine), write no output,
  // change nothing, 30000.
  /// Would move the robot to its origin pose; unsupported (30000).
  int robotServiceSetRobotAtOriginPose();
  /// Would recover the joint positions; unsupported (30000).
  int robotServiceJointPosRecover(bool enable);
  /// Would run a Zorvel track; unsupported (30000).
  int moveZorvelTrack();
  /// Would read a road point from a Zorvel track file; unsupported (30000).
  int zorvelRoadPointHandle(const char* path, const double* referenceJoints,
                            vorn_robot_namespace::ToolInEndDesc& tool,
                            vorn_robot_namespace::wayPoint_S& waypoint);
  /// Would read waypoints from a pose file; unsupported (30000).
  int HandlePosesFromFile(const char* path, const double* referenceJoints,
                          vorn_robot_namespace::ToolInEndDesc& tool,
                          std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  /// Would run the cached track; unsupported (30000).
  int moveCacheTrack();
  /// Would parse a road-point file and cache the result; unsupported (30000).
  int parseRoadPointFileAndCacheResult(const char* path, const double* referenceJoints,
                                       vorn_robot_namespace::ToolInEndDesc& tool,
                                       vorn_robot_namespace::wayPoint_S& waypoint);
  /// Would turn a list of poses into waypoints; unsupported (30000).
  int parsePoseListeAsRoadpointCollection(
      const double* referenceJoints, const vorn_robot_namespace::ToolInEndDesc& tool,
      const std::vector<vorn_robot_namespace::PositionAndQuaternion>& poses,
      std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  /// Would turn a pose file into waypoints; unsupported (30000).
  int parseFileAsRoadpointCollection(const char* path,
                                     vorn_robot_namespace::POSITION_ORIENTATION_TYPE type,
                                     const double* referenceJoints,
                                     const vorn_robot_namespace::ToolInEndDesc& tool,
                                     std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  /// Would set the weave-move parameters; unsupported (30000).
  int robotServiceSetWeaveMoveParameters(const vorn_robot_namespace::WeaveMove& weave);
  /// Would set the robot's tool; unsupported (30000): use robotServiceSetToolKinematicsParam.
  int robotServiceSetRobotTool(const vorn_robot_namespace::ToolInEndDesc& tool);
  /// Would allow force teaching while a project runs; unsupported (30000).
  int robotServiceSetEnableForceTeachWhenProjectIsRunning(bool enable);
  /// Would zero the force-control calibration; unsupported (30000).
  int robotServiceForceControlCalibrationZero();
  /// Would set the force-control mass values; unsupported (30000).
  int robotServiceSetForceControlMass(double* values);
  /// Would set the force-control damping values; unsupported (30000).
  int robotServiceSetForceControlDamp(double* values);
  /// Would set the force-control stiffness values; unsupported (30000).
  int robotServiceSetForceControlStiffness(double* values);
  /// Would set the force-control maximum values; unsupported (30000).
  int robotServiceSetForceMaxValue(double* values);
  /// Would set the force-control deviation values; unsupported (30000).
  int robotServiceSetForceDeviation(double* values);
  /// Would read the real-time force data; unsupported (30000): values is not written.
  int robotServiceGetRealtimeForceData(double* values);
  /// Would switch force-control planning on or off; unsupported (30000).
  int robotServiceEnableForceControlPlan(bool enable);
  /// Would switch the force-control mode on or off; unsupported (30000).
  int robotServicEnableForceControlModeService(bool enable);
  /// Would set the explore-force parameters of the force-control mode; unsupported (30000).
  int robotServiceSetForceControlModeExploreForceParam(double force, double distance);
  /// Would read the explore-force parameters; unsupported (30000): force and distance unchanged.
  int robotServiceGetForceControlModeExploreForceParam(double& force, double& distance);
  /// Would set the admittance parameters of the force-control mode; unsupported (30000).
  int robotServiceSetForceControlModeAdmittancePatam(
      const vorn_robot_namespace::AdmittancePatam_t& param);
  /// Would read the admittance parameters; unsupported (30000): param unchanged.
  int robotServiceGetForceControlModeAdmittancePatam(
      vorn_robot_namespace::AdmittancePatam_t& param);
  /// Would read the robot's gravity component; unsupported (30000): gravity unchanged.
  int robotServiceGetRobotGravityComponent(vorn_robot_namespace::RobotGravityComponent& gravity);
  /// Would refresh the arm parameters; unsupported (30000).
  int robotServiceRefreshRobotArmParamter();
  /// Would save a joint's data to flash; unsupported (30000).
  int robotServiceJointSaveDataFlash(int joint);
  /// Would set the joint offsets; unsupported (30000).
  int robotServiceSetRobotJointOffset(vorn_robot_namespace::RobotJointOffset& offset);
  /// Would set a joint's position-loop DS servo parameter; unsupported (30000).
  int robotServiceSetJointParam_PosDS(int joint, unsigned short value);
  /// Would set a joint's position-loop D servo parameter; unsupported (30000).
  int robotServiceSetJointParam_PosD(int joint, unsigned short value);
  /// Would set a joint's position-loop I servo parameter; unsupported (30000).
  int robotServiceSetJointParam_PosI(int joint, unsigned short value);
  /// Would set a joint's position-loop P servo parameter; unsupported (30000).
  int robotServiceSetJointParam_PosP(int joint, unsigned short value);
  /// Would set a joint's speed-loop DS servo parameter; unsupported (30000).
  int robotServiceSetJointParam_SpeedDS(int joint, unsigned short value);
  /// Would set a joint's speed-loop D servo parameter; unsupported (30000).
  int robotServiceSetJointParam_SpeedD(int joint, unsigned short value);
  /// Would set a joint's speed-loop I servo parameter; unsupported (30000).
  int robotServiceSetJointParam_SpeedI(int joint, unsigned short value);
  /// Would set a joint's speed-loop P servo parameter; unsupported (30000).
  int robotServiceSetJointParam_SpeedP(int joint, unsigned short value);
  /// Would set a joint's current-loop ID servo parameter; unsupported (30000).
  int robotServiceSetJointParam_CurrentID(int joint, unsigned short value);
  /// Would set a joint's current-loop II servo parameter; unsupported (30000).
  int robotServiceSetJointParam_CurrentII(int joint, unsigned short value);
  /// Would set a joint's current-loop IP servo parameter; unsupported (30000).
  int robotServiceSetJointParam_CurrentIP(int joint, unsigned short value);
  /// Would set the conveyor system delay; unsupported (30000).
  int robotServiceSetRobotConveyorSystemDelay(double delay);
  /// Would set the conveyor-tracking maximum acceleration; unsupported (30000).
  int robotServiceSetRobotConveyorTrackMaxAcc(double acc);
  /// Would set the conveyor-tracking maximum speed; unsupported (30000).
  int robotServiceSetRobotConveyorTrackMaxVelc(double velc);
  /// Would read the conveyor encoder value; unsupported (30000): value unchanged.
  int robotServiceGetConveyorEncoderVal(int& value);
  /// Would switch conveyor tracking on; unsupported (30000).
  int robotServiceEnableConveyorTrack();
  /// Would queue an object for conveyor tracking; unsupported (30000).
  int robotServiceAppendObject2ConveyorTrackQueue(const vorn_robot_namespace::Pos& position,
                                                  const vorn_robot_namespace::Ori& orientation,
                                                  unsigned int timestamp);
  /// Would set the conveyor-tracking downstream limit; unsupported (30000).
  int robotServiceSetConveyorTrackDownstream(double distance);
  /// Would set the downstream edge of the start window; unsupported (30000).
  int robotServiceSetStartWindowDownstream(double distance);
  /// Would set the upstream edge of the start window; unsupported (30000).
  int robotServiceSetStartWindowUpstream(double distance);
  /// Would set the encoder counts per metre; unsupported (30000).
  int robotServiceSetEncoderValPerMeter(const unsigned int& value);
  /// Would set the conveyor speed; unsupported (30000).
  int robotServiceSetConveyorVelc(double velc);
  /// Would set the camera calibration of conveyor tracking; unsupported (30000).
  int robotServiceSetRobotCameraCalib(const vorn_robot_namespace::ToolInEndDesc& calib);
  /// Would set the conveyor direction; unsupported (30000).
  int robotServiceSetConveyorDir(int dir);
  /// Would stop the conveyor; unsupported (30000).
  int robotServiceSetConveyorStop();
  /// Would start the conveyor; unsupported (30000).
  int robotServiceSetConveyorStartup();
  /// Would reset the conveyor encoder; unsupported (30000).
  int robotServiceSetConveyorEncoderReset();
  /// Would read the safety status; unsupported (30000): status unchanged.
  int robotServiceGetPelkSafetyStatus(vorn_robot_namespace::PelkSafetyStatus& status);
  /// Would read the safety configuration; unsupported (30000) although the setter works.
  int robotServiceGetRobotSafetyConfig(vorn_robot_namespace::RobotSafetyConfig& config);
  // Track moves over the global waypoints, relative moves through the
  // controller's path offset, and their vector helpers.
  //
  /// Runs the global waypoints as line segments, a joint spline, an arc or a full circle.
  /// Under the convention (the waypoint lock released on any failure). Each waypoint's pose
  /// is its position and the controller's angles of its orientation. All kinds send the
  /// end line limits as "a" and "v"; the line segments send blend radius 0, arc and
  /// circle the global one. Kinds other than 3, 10, 11 and 12 answer 30000 without taking
  /// the lock; an empty list answers 0 (lines) or 30000 (spline); arc and circle need
  /// exactly three waypoints (10002 without a request). Spline, arc and circle first check
  /// that the robot stands at the first waypoint: 21007 when its joints are 0.0001
  /// (spline) or 0.0002 (arc, circle) or farther from the inverse-kinematics solution,
  /// 10012 when 12 solves 1 ms apart all fail; nothing is commanded then. The first
  /// refused command ends every kind with the controller's answer (no wait). Lines with
  /// `wait` solve each reached waypoint (10012 as above) and wait for its motion, all
  /// under the lock; the other kinds wait after releasing it, only when the track was
  /// accepted. Each arrival wait has no time limit once the motion runs. A full circle of
  /// collinear or coincident waypoints answers 10002 before any circle command. Blocks
  /// other waypoint operations while it runs.
  int robotServiceTrackMove(vorn_robot_namespace::move_track kind, bool wait);
  /// Appends the fourth point of the circle through p1, p2, p3 to out; 1, or 0 for none.
  /// The first three values of each are read (each must hold three): the point is the
  /// middle of the arc from p3 back to p1 that does not hold p2. Appends its x, y, z to
  /// out (never cleared) and answers 1; answers 0 with out untouched for collinear or
  /// coincident points (or an input of fewer than three values). No remote call, never
  /// throws except std::bad_alloc.
  int circleFourthPoint(const std::vector<double>& p1, const std::vector<double>& p2,
                        const std::vector<double>& p3, std::vector<double>& out);
  /// Returns the Euclidean distance of two vectors.
  /// -1.0 for vectors of different lengths, 0.0 for two empty ones. Pure.
  static double vectorDistance(const std::vector<double>& a, const std::vector<double>& b);
  /// Returns the cross product of the first three values of each vector.
  /// Each must hold three values. Pure.
  static std::vector<double> crossProduct3(const std::vector<double>& a,
                                           const std::vector<double>& b);
  // Moves by an offset from where the robot stands: the offset, given in
  // the user frame of the frame's three taught points (the base frame when
  // they define none; coordType, tool and the offset's enable flag are not
  // read), goes to the controller's path offset, a move to the current
  // pose follows and the path offset is switched off again. Under the
  // convention. 10001 when the path offset is refused (enable, set or
  // disable answered non-zero), 10019 when the move is refused; after a
  // refused set or move, and after a failed request once it was enabled,
  // the path offset is switched off as well (that answer not examined).
  // The waits run also after a refused step; a wait that gives up (10012,
  // 10021) answers its own code.
  /// Moves the joints by an offset (metres, quaternion) from where the robot stands.
  /// Moves to the inverse-kinematics joints of the current pose (21104 without a move when
  /// the solve fails) and, with `wait`, waits until the joints are there: no time limit
  /// while they move (10021 once they stand still 3 s short).
  int robotMoveJointToTargetPositionByRelative(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::MoveRelative& offset, bool wait);
  /// Moves the tool in a line by an offset (metres, quaternion) from where the robot stands.
  /// Moves to the current pose and, with `wait`, waits for its inverse-kinematics joints
  /// (10012 when 12 solves fail): no time limit while they move (10021 once they stand
  /// still 3 s short).
  int robotMoveLineToTargetPositionByRelative(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::MoveRelative& offset, bool wait);

  // Moves to a target position and rotate moves.
  // Under the convention; none throws VornException. A short controller
  // answer (tool pose, quaternion, composed pose) answers 10010.
  /// Finds the joints that put the tool at a position of the frame with start's orientation.
  /// The orientation o is the start's (type 0) or baseToUserCoordinate's of the start
  /// pose (type 2, its failure returned); userToBaseCoordinate of (position, o) in the
  /// frame with the tool gives the base position b (its failure returned); then the
  /// nearest robotServiceRobotIk of b and the start's own orientation, near the start's
  /// joints: its result as it came (any non-zero code a failure). Other frame types 10002
  /// without a request.
  int getTargetWaypointByPosition(
      const vorn_robot_namespace::wayPoint_S& start,
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      vorn_robot_namespace::wayPoint_S& result);
  /// Finds the waypoint that puts the tool at a position of the frame, orientation kept.
  /// getTargetWaypointByPosition from the robot's present state: getTcpPose,
  /// getJointPositions, the controller's quaternion of the pose's angles (in this order).
  int getJointAngleByTargetPositionKeepCurrentOri(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      vorn_robot_namespace::wayPoint_S& result);
  /// Finds the six joint angles (radians) that put the tool at a position of the frame.
  /// As the waypoint form; writes the six angles only when the result is 0; 10002 for a
  /// null array without a request.
  int getJointAngleByTargetPositionKeepCurrentOri(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      double* jointAngles);
  /// Moves the joints so that the tool reaches a position (metres) of the frame.
  /// The search's failure without a move, else the waypoint form of robotServiceJointMove
  /// with the found joints: with `wait`, no time limit once the motion runs.
  int robotMoveJointToTargetPosition(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      bool wait);
  /// Moves the tool in a straight line to a position (metres) of the frame.
  /// The search's failure without a move, else the waypoint form of robotServiceLineMove
  /// with the found joints: with `wait`, no time limit once the motion runs.
  int robotMoveLineToTargetPosition(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      bool wait);
  /// Moves in a straight line to the waypoint's joint angles (robotServiceLineMove).
  /// Only the joints are read; with `wait`, no time limit once the motion runs.
  int robotServiceRotateMoveToWaypoint(const vorn_robot_namespace::wayPoint_S& waypoint, bool wait);
  /// Turns the tool by angle (radians) about an axis while the tool centre point stays.
  /// The axis (three values) is used as given, never normalised: about the tool's axes for
  /// type 1, the user frame's for type 2 (its three taught points; 10011 when a forward
  /// kinematics failed, 10015 when they define no frame, no move), the base axes
  /// otherwise. The frame becomes the relative offset's frame first, whatever follows.
  /// The result is the controller's moveLine answer as it is; a refused move is returned
  /// at once, an accepted one with `wait` answers waitarrive's result (no time limit once
  /// the motion runs). 10002 for a null axis.
  int robotServiceRotateMove(const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
                             const double* axis, double angle, bool wait);
  /// Turns an axis (three values) given in a frame of orientation q into the base frame.
  /// out = R(q) * axis, q normalised first (a zero q gives NaN). 0; 10002 for a null
  /// pointer. No request.
  int robotServiceGetRotateAxisUserToBase(const vorn_robot_namespace::Ori& q, const double* axis,
                                          double* out);
  /// Copies source into target and packs the rotation into its orientation fields.
  /// w = angle (radians), x, y, z = the axis: not a quaternion, nothing normalised or
  /// rotated. 0; 10002 for a null axis. No request.
  int robotServiceGetRotateTargetWaypiont(const vorn_robot_namespace::wayPoint_S& source,
                                          const double* axis, double angle,
                                          vorn_robot_namespace::wayPoint_S& target);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
