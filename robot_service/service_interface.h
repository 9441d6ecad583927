#pragma once

// The robot service: a second programming interface for native programs on
// top of the JSON-RPC client and the real-time client. Operations return int
// result codes (0 success; RobotErrorCode values; 30000 unsupported).
//
// Error convention: an operation "under the convention" catches the
// VornException of its remote calls, writes its what() and a newline to
// standard error and answers the mapped code (-1/-2 10004, -3 10003, -4/-5
// 10008, -6 10007, -7 10010, others 10008); other exception types pass
// through. A per-robot operation on a service that holds no robot interface
// (never logged in, or its JSON-RPC login failed) answers 10004 the same way.
// An answer with fewer values than the operation reads answers 10010.
// Argument rejections print their text and a newline on standard output.
//
// Threads: operations run on the caller's thread and lock nothing except the
// callback slots, the global waypoints and the offline track; a caller that
// shares one service between threads serialises its calls itself. The
// real-time handlers run on the real-time client's thread.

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

// One robot event for the robot-event callback; lives only during the call.
struct RobotEventInfo {
  int eventType;
  int eventCode;
  std::string eventText;
};

}  // namespace vorn_robot_namespace

class ZUDIRO_API ServiceInterface {
 public:
  // Not connected; creates the JSON-RPC client and the real-time client (its
  // thread starts). Throws std::system_error when the thread cannot start.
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
  static void initPosDataType(vorn_robot_namespace::Pos& pos);
  static void initOriDataType(vorn_robot_namespace::Ori& ori);
  // Zeroes the joint angles only; position and orientation stay.
  static void initWayPointDataType(vorn_robot_namespace::wayPoint_S& wp);
  static void initToolInEndDescDataType(vorn_robot_namespace::ToolInEndDesc& tool);
  static void initToolInertiaDataType(vorn_robot_namespace::ToolInertia& inertia);
  static void initToolDynamicsParamDataType(vorn_robot_namespace::ToolDynamicsParam& param);
  static void initMoveRelativeDataType(vorn_robot_namespace::MoveRelative& rel);
  static void initCoordCalibrateByJointAngleAndToolDataType(
      vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& coord);

  // ---- result texts ---------------------------------------------------------
  // The text of a result code; "" for any code without one. Thread-safe; the
  // texts are built once and never move.
  std::string getErrDescByCode(vorn_robot_namespace::RobotErrorCode code);

  // ---- login and logout (under the convention) ------------------------------
  // Request timeout 1000 ms; JSON-RPC on port + 4 (its robot interface: the
  // controller's first robot), real-time on port + 10, then the two topics.
  // 0; 10003 when a connect or login failed (the rest still runs); -1 with
  // "Set message topic fail!" when the message topic cannot be set.
  int robotServiceLogin(const char* host, int port, const char* user, const char* password);
  // Also reads the DH parameters (-1 when incomplete, references unchanged)
  // and the robot type (no matching text: reference unchanged).
  int robotServiceLogin(const char* host, int port, const char* user, const char* password,
                        vorn_robot_namespace::RobotType& type,
                        vorn_robot_namespace::RobotDhPara& dh);
  // Logs both clients out; connections stay open. 0.
  int robotServiceLogout();
  // The JSON-RPC logged-in state, also returned as 1/0. No request.
  int robotServiceGetConnectStatus(bool& connected);
  // The library's interface version (the project version, "0.22.3"); no
  // connection needed.
  std::string getVersion();
  // The controller's control-software version code as decimal text (the
  // whole string is replaced). 0. Throws VornException (not under the
  // convention).
  int robotServiceGetServerVersionInfo(std::string& version);

  // ---- callbacks ------------------------------------------------------------
  // Each fills its slot (function and argument together) unless fn is null;
  // 0. The callbacks run on the real-time thread under the callback lock: a
  // callback that calls a registration or push switch of the same service
  // deadlocks.
  int robotServiceRegisterRealTimeJointStatusCallback(
      vorn_robot_namespace::RealtimeJointStatusCallback fn, void* arg);
  int robotServiceRegisterRealTimeRoadPointCallback(
      vorn_robot_namespace::RealtimeRoadPointCallback fn, void* arg);
  // Kept; the service never calls it.
  int robotServiceRegisterRealTimeEndSpeedCallback(
      vorn_robot_namespace::RealtimeEndSpeedCallback fn, void* arg);
  int robotServiceRegisterRobotEventInfoCallback(vorn_robot_namespace::RobotEventCallback fn,
                                                 void* arg);
  int robotServiceRegisterMovepStepNumNotifyCallback(
      vorn_robot_namespace::MovepStepNumNotifyCallback fn, void* arg);
  // Forwards the JSON-RPC client's log records (on the writing thread).
  // 10002 for a null fn.
  int robotServiceRegisterLogPrintCallback(vorn_robot_namespace::LogPrintCallback fn, void* arg);
  // false empties the slot, true leaves it. 0. Same deadlock rule.
  int robotServiceSetRealTimeJointStatusPush(bool enable);
  int robotServiceSetRealTimeRoadPointPush(bool enable);
  int robotServiceSetRealTimeEndSpeedPush(bool enable);

  // ---- move profile (no remote call) ----------------------------------------
  // Joint limits: every |value| <= 180 or 10018 with a printed text.
  int robotServiceSetGlobalMoveJointMaxAcc(const vorn_robot_namespace::JointVelcAccParam& p);
  int robotServiceSetGlobalMoveJointMaxVelc(const vorn_robot_namespace::JointVelcAccParam& p);
  void robotServiceGetGlobalMoveJointMaxAcc(vorn_robot_namespace::JointVelcAccParam& p);
  void robotServiceGetGlobalMoveJointMaxVelc(vorn_robot_namespace::JointVelcAccParam& p);
  // End limits: |value| <= 2.0 or 10018 with a printed text.
  int robotServiceSetGlobalMoveEndMaxLineAcc(double value);
  int robotServiceSetGlobalMoveEndMaxLineVelc(double value);
  int robotServiceSetGlobalMoveEndMaxAngleAcc(double value);
  int robotServiceSetGlobalMoveEndMaxAngleVelc(double value);
  void robotServiceGetGlobalMoveEndMaxLineAcc(double& value);
  void robotServiceGetGlobalMoveEndMaxLineVelc(double& value);
  void robotServiceGetGlobalMoveEndMaxAngleAcc(double& value);
  void robotServiceGetGlobalMoveEndMaxAngleVelc(double& value);
  // 0 to 0.05 inclusive (single precision) or 10018 with a printed text.
  int robotServiceSetGlobalBlendRadius(float value);
  float robotServiceGetGlobalBlendRadius();
  int robotServiceSetJerkAccRatio(double value);
  void robotServiceGetJerkAccRatio(double& value);
  void robotServiceSetGlobalCircularLoopTimes(int times);
  int robotServiceGetGlobalCircularLoopTimes();
  int robotServiceSetTrackPlaybackCycle(double second);
  double robotServiceGetTrackPlaybackCycle();

  // ---- global waypoints (thread-safe among themselves) ----------------------
  int robotServiceAddGlobalWayPoint(const vorn_robot_namespace::wayPoint_S& wp);
  // Replaces the caller's list with a copy.
  void robotServiceGetGlobalWayPointVector(std::vector<vorn_robot_namespace::wayPoint_S>& out);
  void robotServiceClearGlobalWayPointVector();

  // ---- relative offset, teach frame, arrival ahead (no validation) ----------
  int robotServiceSetMoveRelativeParam(
      const vorn_robot_namespace::MoveRelative& rel,
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame);
  // The frame becomes the base frame.
  int robotServiceSetMoveRelativeParam(const vorn_robot_namespace::MoveRelative& rel);
  int robotServiceSetTeachCoordinateSystem(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame);
  int robotServiceSetArrivalAheadDistanceMode(double distance);
  int robotServiceSetArrivalAheadTimeMode(double second);
  int robotServiceSetArrivalAheadBlendDistanceMode(double distance);
  int robotServiceSetNoArrivalAhead();
  // Joint limits 25, end line limits 3, waypoints, blend radius, loop times,
  // relative offset and profile tool reset; the rest kept. 0.
  int robotServiceInitGlobalMoveProfile();

  // ---- rotation conversions (pure; never fail) ------------------------------
  static int RPYToQuaternion(const vorn_robot_namespace::Rpy& rpy, vorn_robot_namespace::Ori& ori);
  // Single precision, each angle rounded through degrees.
  static int quaternionToRPY(const vorn_robot_namespace::Ori& ori, vorn_robot_namespace::Rpy& rpy);

  // ---- forward kinematics (under the convention) ----------------------------
  // The flange waypoint of six joint angles: 10002 when count is not 6 (no
  // request), 10011 when the controller reports a failure; wp unchanged on
  // any failure.
  int robotServiceRobotFk(const double* jointAngles, int count,
                          vorn_robot_namespace::wayPoint_S& wp);

  // ---- program runner, arm presence, work mode, collision (under the
  // convention; output arguments unchanged on a failure) ---------------------
  // 0 starts, 1 stops the controller's program (its int answer unchanged);
  // any other value -1 without a request.
  int robotServiceSetRobotPelkStop(unsigned char command);
  // 1 pauses, 2 resumes (the controller's int answer unchanged); any other
  // value -1 without a request.
  int robotServiceSetRobotPelkPause(unsigned char command);
  // Running, Retracting, Pausing, Stepping: RobotRunning; Paused, Stopping:
  // RobotPaused; Stopped, Aborting: RobotStopped. 0.
  int robotServiceGetRobotCurrentState(vorn_robot_namespace::RobotState& state);
  // false only for the robot mode Disconnected. 0.
  int robotServiceGetIsRealRobotExist(bool& exists);
  // Releases a protective stop; the controller's int answer unchanged.
  int robotServiceCollisionRecover();
  // Stores the level, then sends it; 0 whatever the controller answers (the
  // level stays stored when the request fails).
  int robotServiceSetRobotCollisionClass(int level);
  // The controller's level, also stored. 0.
  int robotServiceGetRobotCollisionCurrentService(int& level);
  // Simulator: simulation on; real: off; any other value 0 without a request.
  // 0 whatever the controller answers.
  int robotServiceSetRobotWorkMode(vorn_robot_namespace::RobotWorkMode mode);
  // Asks the controller each time. 0.
  int robotServiceGetRobotWorkMode(vorn_robot_namespace::RobotWorkMode& mode);

  // ---- joint data (under the convention) ------------------------------------
  // Answers with fewer values than are read, and values that fit no 64-bit
  // integer where an integer field takes them, answer 10010.
  // The first six joint positions; param unchanged on a failure. 0.
  int robotServiceGetJointAngleInfo(vorn_robot_namespace::JointParam& param);
  // The flange waypoint of the current joint angles (robotServiceRobotFk's
  // answer); any failure of the angle query prints "get joint angle error!"
  // on standard output and answers 10006.
  int robotServiceGetCurrentWaypointInfo(vorn_robot_namespace::wayPoint_S& waypoint);
  // The six min/max positions, written once both arrived; enable untouched. 0.
  int robotServiceGetJointPositionLimit(vorn_robot_namespace::JointRangeOfMotion& range);
  // -1 for a null array before any request; else eight requests (also for a
  // count of 0 or below), then `count` records, unscaled, ints truncated
  // toward zero (low 32 bits), spare untouched. 0; nothing written on a
  // failure.
  int robotServiceGetRobotJointStatus(vorn_robot_namespace::JointStatus* status, int count);
  // -1 for a null array; else ten requests per joint, each field written as
  // it arrives (kept on a failure); 30000 after the last joint, also for a
  // count of 0 or below (no request). The reserved bytes stay as they were.
  int robotServiceGetJointCommonData(vorn_robot_namespace::JointCommonData* data, int count);

  // ---- diagnosis, force sensor, device information (under the convention) --
  // Six queries, each field written as it arrives (kept on a failure):
  // current, voltage, control-box temperature (truncated, low 8 bits), the
  // emergency-stop flags, power, arm activity. endSpeed and the reserved
  // bytes untouched. 0; 10010 for a temperature outside the 64-bit range.
  int robotServiceGetRobotDiagnosisInfo(vorn_robot_namespace::RobotDiagnosis& diagnosis);
  // The first six force-sensor values, written only after the query. 0.
  int robotServerGetToolForceSensorData(vorn_robot_namespace::ForceSensorData& data);
  // deviceType 0 at once; the other fields (layout in rs_state_types.h) only
  // once all six answers arrived: texts truncated and NUL-terminated, up to
  // eight joint versions (unused entries 0). 0.
  int robotServiceGetRobotDevInfoService(vorn_robot_namespace::RobotDevInfo& info);

  // ---- board IO ---------------------------------------------------------------
  // Kinds 0, 1 and 4 to 7; any other kind answers 10002 with nothing printed.
  // Listings append one entry per point of each requested kind (in order,
  // duplicates twice; a bad kind answers 10002 after the others are listed)
  // and never answer a mapped code: a failed count ends that kind's listing
  // silently. The status listing reads each point by name (value 0.0 when
  // that reads nothing); the config listing gives every value -1.0. A group
  // lists at most kMaxBoardIoGroupEntries entries.
  static constexpr int kMaxBoardIoGroupEntries = 4096;
  int robotServiceGetBoardIOStatus(std::vector<vorn_robot_namespace::RobotIoType> kinds,
                                   std::vector<vorn_robot_namespace::RobotIoDesc>& list);
  int robotServiceGetBoardIOConfig(const std::vector<vorn_robot_namespace::RobotIoType>& kinds,
                                   std::vector<vorn_robot_namespace::RobotIoDesc>& list);
  // Under the convention. Kinds 4 to 7: 10002 at or above the kind's count.
  // Kinds 0/1: a configurable bit, else a static-link bit (address - 16)
  // below the sum of both counts, else nothing read (0); a bit outside 0-31
  // reads nothing (0). value unchanged whenever nothing is read.
  int robotServiceGetBoardIOStatus(vorn_robot_namespace::RobotIoType kind, int address,
                                   double& value);
  // 10002 for a name that does not fit its kind's rule; otherwise reads by
  // address and answers 0 whatever that read answered.
  int robotServiceGetBoardIOStatus(vorn_robot_namespace::RobotIoType kind, std::string name,
                                   double& value);
  // Under the convention. Kind 5 (on when value != 0.0, NaN included) and
  // kind 7 only, any address; 0 once the controller answered.
  int robotServiceSetBoardIOStatus(vorn_robot_namespace::RobotIoType kind, int address,
                                   double value);
  // Kind 5 with a 7-character name, kind 7 with a 3-character one, else
  // 10002; then writes by address and answers 0 whatever that answered.
  int robotServiceSetBoardIOStatus(vorn_robot_namespace::RobotIoType kind, std::string name,
                                   double value);

  // Joint and line moves, the follow-mode joint move and the arrival wait.
  // Under the convention (moveJoint/moveLine answered non-zero: 10001 at
  // once; forward kinematics failed: 10011; inverse kinematics of the
  // relative offset failed: 21104; short answers 10010). Joint arrays hold
  // six values. The waypoint and joint-angle forms apply the service's
  // relative offset when it is enabled and, with `wait`, answer waitarrive's
  // result. The profile forms copy their limits into the global profile and
  // always apply the profile's own offset. The profile line move waits for
  // the joints that reach its pose (10012 when inverse kinematics fails 12
  // times; 10021 when the joints stop short). The profile joint move hands
  // a base or user-frame offset to the controller's path offset and turns
  // that off again once its move returned.
  int robotServiceLineMove(const vorn_robot_namespace::MoveProfile_t& profile,
                           const double* jointAngles, bool wait);
  int robotServiceLineMove(const vorn_robot_namespace::wayPoint_S& wp, bool wait);
  int robotServiceLineMove(const double* jointAngles, bool wait);
  int robotServiceJointMove(const vorn_robot_namespace::MoveProfile_t& profile,
                            const double* jointAngles, bool wait);
  int robotServiceJointMove(const vorn_robot_namespace::wayPoint_S& wp, bool wait);
  int robotServiceJointMove(const double* jointAngles, bool wait);
  // The controller's followJoint answer unchanged, or a mapped code.
  int robotServiceFollowModeJointMove(const double* jointAngles);
  // Forward kinematics of the joints (code other than 0: 10001, nothing
  // added), then the waypoint form with its position and orientation.
  int robotServiceAddGlobalWayPoint(const double* jointAngles);
  // Waits for the motion just commanded: 0 when it ended, -1 when a
  // controller message arrived before any motion was seen; a failed read
  // answers its mapped code. No time limit once a motion runs.
  int waitarrive();
  // Offline track, position streaming, identification placeholders, tool
  // calibration.
  // The offline track: joint waypoints collected in the service, played by the
  // controller through its path buffer "rec". Every access to the track holds
  // the track lock, so the track operations are thread-safe among themselves.
  // Appends the list at the end of the track, its waypoints together and in
  // order. 0. Throws std::bad_alloc only (the track unchanged).
  int robotServiceOfflineTrackWaypointAppend(
      const std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  // Appends a track file: one waypoint per line (line feed; a final line feed
  // ends the last line), up to six joint angles each, read as formatted
  // doubles with exactly one non-blank separator character between two
  // numbers (blanks may precede it); a line stops at its sixth number or at
  // the first text that does not continue that pattern, an out-of-range
  // number included; angles not read are 0, and so are position and
  // orientation. Any number of lines; the file is read piecewise and the
  // track keeps the six joint angles of a waypoint only (48 bytes). 0; 10001
  // for a file without lines; 10002 with "sdk log: file not exist." on
  // standard output when it cannot be opened (or path is null), and with a
  // text when a line is longer than kOfflineTrackFileMaxLineLength
  // characters (1 MiB, service_offline.h) or the file cannot be read; the
  // track is unchanged whenever the result is not 0. Holds the track lock
  // while it reads, so the file's waypoints stay together. Throws
  // std::bad_alloc only (the track unchanged).
  int robotServiceOfflineTrackWaypointAppend(const char* path);
  // Under the convention. Empties the track, then frees "rec" (its answer
  // not examined): 0, or the mapped code with the track empty all the same.
  int robotServiceOfflineTrackWaypointClear();
  // Under the convention; the flag has no effect. Allocates "rec" for the
  // whole track, appends it in groups of 10 joint lists, evaluates it, polls
  // its validity every 5 ms (printing "pathBufferValid " on standard output
  // after each false answer) and moves along it: 0. Gives up after
  // kOfflineTrackPollLimit polls (60 s) with a text on standard error and
  // 10001, without the move. Holds the track lock throughout; the track is
  // kept, so a second start plays it again. The other answers are not
  // examined.
  int robotServiceOfflineTrackMoveStartup(bool flag);
  // robotMoveStop; 0 whatever it returned.
  int robotServiceOfflineTrackMoveStop();
  // Under the convention. One servo target of six joint angles (radians):
  // the controller's answer; -1 for a null pointer without a request.
  int robotServiceSetRobotPosData2Canbus(double* jointAngles);
  // Streams the waypoints' joint angles in order without pause: the first
  // result other than 0 at once; after each waypoint, 0 with "Leave
  // Tcp2Canbus Mode!" on standard output once the streaming mode is off
  // (another thread may switch it). 0 at the end or for an empty list.
  int robotServiceSetRobotPosData2Canbus(
      const std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  // The streaming mode, on after construction. 0; thread-safe.
  int robotServiceEnterTcp2CanbusMode();
  int robotServiceLeaveTcp2CanbusMode();
  // Not available: print a notice on standard output and answer 30000; the
  // list stays unchanged.
  int getDynIdentifyResultsService(std::vector<int>& results);
  int startupOfflineExcitTrajService(const char* path,
                                     vorn_robot_namespace::Robot_Dyn_identify_traj kind, int count,
                                     bool flag);
  // Accepted without effect. 0.
  int robotSetReducePara(double ratio, const double* values, int count);
  // Under the convention. The controller identifies the tool from up to six
  // calibration poses: entry i takes the position of position point i and
  // the controller's angles of the orientation of orientation point i (the
  // other entries go as empty lists); the tool gets the identified position
  // and the controller's quaternion of the identified angles; the answer is
  // the identification's code, the tool written also when it is not 0. 10002
  // without a request for more than 6 orientation points or fewer position
  // points than orientation points. A short answer gives 10010 and leaves the
  // tool unwritten from that value on; a failed request leaves what was
  // written. The method is not used.
  int robotServiceToolCalibration(
      const std::vector<vorn_robot_namespace::wayPoint_S>& positionPoints,
      const std::vector<vorn_robot_namespace::wayPoint_S>& orientationPoints,
      vorn_robot_namespace::ToolKinematicsOriCalibrateMathod method,
      vorn_robot_namespace::ToolInEndDesc& tool);
  // The same with up to 24 poses: positions of the points, orientations of
  // the global waypoints of the same index (read under their lock). 10002
  // without a request for more than 24 points or fewer global waypoints than
  // points. The char is not used.
  int robotServiceToolCalibration(const std::vector<vorn_robot_namespace::wayPoint_S>& points,
                                  char method, vorn_robot_namespace::ToolInEndDesc& tool);

  // ---- teach moves, stops, program control, power, start-up and control
  // commands (under the convention, around each whole body) -----------------
  // Starts a jog at the profile's speed (s = +1 for positive, -1 otherwise):
  // modes 1-6 joint mode-1 at s * joint speed (speedJoint, "a" the end angle
  // acceleration); 7-9 along, 10-12 about x/y/z at s * end line/angle speed
  // (speedLine, "a" the end line acceleration); "t" 100.0. Other modes send
  // six zeros by the kind of the last teach. A Cartesian jog in a teach frame
  // other than the base frame is turned into the base frame first; a failed
  // conversion prints "Failed to set teaching coordinate system" on standard
  // error, sends nothing and answers its code (10002 for an end frame).
  // The controller's answer. Thread-safe with the teach stop (the kind is
  // atomic); a concurrent stop sees the new kind.
  int robotServiceTeachStart(vorn_robot_namespace::teach_mode mode, bool direction);
  // stopJoint after a joint teach (or none), stopLine after a Cartesian one.
  int robotServiceTeachStop();
  // A running program (or a state the client does not know) is stopped
  // (fast: aborted); otherwise the joints are stopped. The answer.
  int robotMoveStop();
  int robotMoveFastStop();
  // 0 stop, 1 pause, 2 resume the program (the answer); others 0, no request.
  int rootServiceRobotMoveControl(vorn_robot_namespace::RobotMoveControlCommand command);
  // The controller's answer to the brake release / power switch.
  int robotServiceReleaseBrake();
  int robotServicePowerControl(bool powerOn);
  // Powers on, releases the brakes and waits for Running (at most 5000 polls
  // 1 ms apart; 10001 when the release answers non-zero, then no wait, or
  // Running never comes); then in any case sets the tool load, the collision
  // class, the start-up values and the profile reset, and reports the final
  // mode: Idle 0, Booting 1, Running 2, PowerOff 4, NoController 7 into
  // state; the other modes print "Robot mode is ..." on standard output and
  // leave state alone. The last flag has no effect. 0, 10001 or a mapped
  // code (state unchanged when the final read fails). Blocks up to ~5 s.
  int rootServiceRobotStartup(const vorn_robot_namespace::ToolDynamicsParam& load,
                              unsigned char collisionClass, bool flag1, bool flag2, int boardMaxAcc,
                              vorn_robot_namespace::ROBOT_SERVICE_STATE& state, bool unused);
  // Stops the program and powers off (answers ignored); with wait, polls up
  // to 10000 times (1 ms apart) for PowerOff. 0 or a mapped code.
  int robotServiceRobotShutdown(bool wait);
  // Powers on, then up to 10 attempts 1 s apart to see Idle and start up;
  // report prints the progress on standard output and returns a failed
  // start-up's answer. 0, the failed power-on or start-up answer, or a
  // mapped code. Blocks up to ~10 s.
  int robotServiceRobotHandShake(bool report);
  // 0 brake release, 1 power off, 4/5 force control off/on (0 whatever the
  // answer); 8/9 and 12/13 set/clear the start-up flags; other values up to
  // 15 nothing and 0; above 15 or negative -1 without a request.
  int rootServiceRobotControl(vorn_robot_namespace::RobotControlCommand command);

  // ---- frames, inverse kinematics and user-frame calibration ----------------
  // Poses go through (x, y, z, roll, pitch, yaw) by quaternionToRPY and back
  // by RPYToQuaternion (single-precision steps). TOOL below is the pose of a
  // tool; outputs are written only on success. Remote calls are under the
  // convention.
  // Tool point in the base frame: flange pose composed with TOOL. 0.
  int baseToBaseAdditionalTool(const vorn_robot_namespace::Pos& flangePosition,
                               const vorn_robot_namespace::Ori& flangeOrientation,
                               const vorn_robot_namespace::ToolInEndDesc& tool,
                               vorn_robot_namespace::Pos& toolPosition,
                               vorn_robot_namespace::Ori& toolOrientation);
  // The unit quaternion of a row-major rotation matrix (nine doubles); ori
  // unchanged when the matrix holds a NaN. 0; 10002 for a null matrix.
  int robotServiceOriMatrixToQuaternion(const double* matrix, vorn_robot_namespace::Ori& ori);
  // R_flange = R_toolInBase * R_toolInFlange^-1. toolInFlange is only read. 0.
  static int toolOrientation2EndOrientation(vorn_robot_namespace::Ori& toolInFlange,
                                            const vorn_robot_namespace::Ori& toolInBase,
                                            vorn_robot_namespace::Ori& flangeInBase);
  // R_tool = R_flangeInBase * R_toolInFlange. toolInFlange is only read. 0.
  static int endOrientation2ToolOrientation(vorn_robot_namespace::Ori& toolInFlange,
                                            const vorn_robot_namespace::Ori& flangeInBase,
                                            vorn_robot_namespace::Ori& toolInBase);
  // A tool-point pose in the frame to the flange pose in the base frame:
  // type 0 A*inv(TOOL), type 2 (F*A)*inv(TOOL) with F of
  // calculate_Feature_Poses (its failure returned as it is); other types
  // 10002 without a request.
  int userToBaseCoordinate(const vorn_robot_namespace::Pos& position,
                           const vorn_robot_namespace::Ori& orientation,
                           const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
                           const vorn_robot_namespace::ToolInEndDesc& tool,
                           vorn_robot_namespace::Pos& basePosition,
                           vorn_robot_namespace::Ori& baseOrientation);
  // A flange pose in the base frame to the tool-point pose in the frame:
  // type 0 A*TOOL, type 2 inv(F)*(A*TOOL), other types 10002; type 1 gives
  // the given tool's pose when the frame's own tool is the identity, else
  // the identity pose (0, no request).
  int baseToUserCoordinate(const vorn_robot_namespace::Pos& flangePosition,
                           const vorn_robot_namespace::Ori& flangeOrientation,
                           const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
                           const vorn_robot_namespace::ToolInEndDesc& tool,
                           vorn_robot_namespace::Pos& userPosition,
                           vorn_robot_namespace::Ori& userOrientation);
  // Type 0: the point itself; type 2: the position of F * (x, y, z, pi/2,
  // 0, 0); other types 10002.
  int userCoordPointToBasePoint(
      const vorn_robot_namespace::Pos& point,
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      vorn_robot_namespace::Pos& basePoint);
  // The frame's pose in the base frame (six values) from its three taught
  // points: 10002 for a type other than 2 (no request); three forward
  // kinematics, then 10011 when any answered a non-zero code, 10010 for a
  // pose of fewer than six values; with a non-identity frame tool each
  // flange pose is composed with it; 10015 when the points define no frame.
  int calculate_Feature_Poses(const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
                              std::vector<double>& pose);
  // Inverse kinematics of a flange pose: the controller solves for the pose
  // composed with its TCP offset (getTcpOffset first; 10010 without a solve
  // when the offset is not six values). The result is the controller's code;
  // the outputs are written from the answer also for a non-zero code and
  // carry the given position and orientation. A solution of fewer than six
  // joint values answers 10010 (the controller's code when that is not 0),
  // outputs untouched.
  // All solutions: the list is resized to their number.
  int robotServiceRobotIk(const vorn_robot_namespace::Pos& position,
                          const vorn_robot_namespace::Ori& orientation,
                          std::vector<vorn_robot_namespace::wayPoint_S>& solutions);
  // The solution nearest six reference angles; 10002 for a null pointer.
  int robotServiceRobotIk(const double* jointAngles, const vorn_robot_namespace::Pos& position,
                          const vorn_robot_namespace::Ori& orientation,
                          vorn_robot_namespace::wayPoint_S& waypoint);
  // F of calculate_Feature_Poses (its failure returned, nothing written):
  // origin (3) F's position; position (3) and rotation (9, row-major) the
  // base frame seen from the user frame, inv(F). 10002 for a null pointer.
  int robotServiceUserCoordinateCalibration(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame, double* position,
      double* rotation, double* origin);
  // calculate_Feature_Poses' result; the frame is discarded.
  int robotServiceCheckUserCoordinate(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame);

  // Tool parameters, tool IO and online modes.
  // All under the convention unless said otherwise; none throws VornException.
  // Tool kinematics: sends position and the quaternionToRPY angles as the
  // TCP offset (its answer ignored), caches the tool, then polls the
  // controller's execution status up to seven times with 5 ms between polls:
  // 0 once it reads ("setTcpOffset", "FINISHED"), -1 after seven misses. A
  // failed offset leaves the cache; a failed poll comes after it changed.
  int robotServiceSetToolKinematicsParam(const vorn_robot_namespace::ToolInEndDesc& tool);
  // Offset of six zeros; the controller's int answer. The cache is kept.
  int robotServiceSetNoneToolKinematicsParam();
  // Caches the load first (also when the request then fails), then sends it;
  // the controller's int answer.
  int robotServiceSetToolDynamicsParam(const vorn_robot_namespace::ToolDynamicsParam& load);
  // A load of zeros; the controller's int answer. The cache is kept.
  int robotServiceSetNoneToolDynamicsParam();
  // Status 0 switches the output on, any other value off; the controller's
  // int answer.
  int robotServiceSetToolDOStatus(vorn_robot_namespace::ToolDigitalIOAddr point,
                                  vorn_robot_namespace::IO_STATUS status);
  // "T_DI/O_00" to "T_DI/O_03"; any other name writes point 0.
  int robotServiceSetToolDOStatus(std::string name, vorn_robot_namespace::IO_STATUS status);
  // Direction 0 input, any other output; 0 whatever the controller answers.
  int robotServiceSetToolDigitalIOType(vorn_robot_namespace::ToolDigitalIOAddr point,
                                       vorn_robot_namespace::ToolIOType direction);
  // The digital input state (1.0/0.0) of the point numbered by characters 8
  // and 9 of a 9-character name (no digit: 0); any other length answers
  // 10002 with nothing printed. value unchanged on a failure.
  int robotServiceGetToolIoStatus(std::string name, double& value);
  // Appends points 0 to 3 (type 8 input or 9 output, the input state as
  // value; a failed state read prints and keeps 0.0). A failed direction
  // ends the listing with its code, the entries so far kept.
  int robotServiceGetAllToolDigitalIOStatus(std::vector<vorn_robot_namespace::RobotIoDesc>& list);
  // Appends analog inputs 0 and 1 (type 10); a failed read ends the listing.
  int robotServiceGetAllToolAIStatus(std::vector<vorn_robot_namespace::RobotIoDesc>& list);
  // The supply in volts as the controller reports it. 0.
  int robotServiceGetToolPowerVoltageStatus(double& volts);
  // 12 V: OUT_12V, 24 V: OUT_24V, anything else OUT_0V. 0.
  int robotServiceGetToolPowerVoltageType(vorn_robot_namespace::ToolPowerType& type);
  // OUT_12V sends 12, OUT_24V 24, any other value 0 (off); the controller's
  // int answer.
  int robotServiceSetToolPowerVoltageType(vorn_robot_namespace::ToolPowerType type);
  // The supply, then the directions of points 0 to 3, each whatever the one
  // before answered; always 30000 (unsupported as one operation).
  int robotServiceSetToolPowerTypeAndDigitalIOType(vorn_robot_namespace::ToolPowerType type,
                                                   vorn_robot_namespace::ToolIOType d0,
                                                   vorn_robot_namespace::ToolIOType d1,
                                                   vorn_robot_namespace::ToolIOType d2,
                                                   vorn_robot_namespace::ToolIOType d3);
  // Board input "CI00" (online) or "CI01" (online master) read by name:
  // on when it reads above 0.5; false when the read fails or reads nothing
  // (the read prints its failure). Always 0.
  int robotServiceIsOnlineMode(bool& on);
  int robotServiceIsOnlineMasterMode(bool& on);
  // Asks the board firmware update with an empty "fw" text; result = its
  // answer is not 0. 0; result unchanged on a failure.
  int robotServiceGetBoardFirmwareUpdateResultService(bool& result);
  // The same request (command, image and length are not sent); its answer.
  int robotServiceUpdateRobotBoardFirmware(vorn_robot_namespace::update_board_firmware_cmd command,
                                           const void* image, unsigned short length);
  // Tests read the tool caches through it.
  friend struct ServiceToolTestPeer;
  // Safety configuration, regulate-speed mode, parameter caches, operations
  // accepted without effect and unsupported operations.
  //
  // Under the convention (10004 with one standard-error line when never
  // logged in). Sends the limits as the first parameter set of an otherwise
  // zero safety-parameter record ("crc32" 0), then the operational mode; no
  // mode is sent when the parameters fail. The controller's answers are not
  // read: 0.
  int robotServiceSetRobotSafetyConfig(const vorn_robot_namespace::RobotSafetyConfig& config);
  // Keep and return a whole copy of the record; no request. 0.
  int robotServiceSetRegulateSpeedModeParam(
      const vorn_robot_namespace::RegulateSpeedModeParamConfig_t& param);
  int robotServiceGetRegulateSpeedModeParam(
      vorn_robot_namespace::RegulateSpeedModeParamConfig_t& param);
  // false: 0, no request. true (under the convention): reads the joint
  // speeds; with s the first and r the kept referenceSpeed, 10002 without a
  // further request when s > r or s / r is not finite (r 0 before the first
  // set), 10010 for an empty answer; otherwise sends the speed fraction s / r
  // (negative ones too), its answer not read, and answers 0. Nothing
  // remembers that the mode is on.
  int robotServiceEnableRegulateSpeedMode(bool enable);

  // Parameter caches: no request, work without login, cannot fail. Records
  // are copied byte for byte. Not locked: a getter racing a setter of the
  // same cache may copy a half-written record.
  // Stores the six min/max pairs (not enable) and answers 10001 nonetheless.
  int robotServiceSetJointRangeOfMotion(const vorn_robot_namespace::JointRangeOfMotion& range);
  // Writes the six pairs; enable untouched. 0.
  int robotServiceGetJointRangeOfMotion(vorn_robot_namespace::JointRangeOfMotion& range);
  // true exactly when joint 6 is kept as -180.0 to 180.0 (exact values). 0.
  int robotServiceGetJoint6Rotate360EnableFlag(bool& enabled);
  // The tool and load last set by robotServiceSetToolKinematicsParam and
  // robotServiceSetToolDynamicsParam (zero before). 0.
  int robotServiceGetToolKinematicsParam(vorn_robot_namespace::ToolInEndDesc& tool);
  int robotServiceGetToolDynamicsParam(vorn_robot_namespace::ToolDynamicsParam& param);
  int robotServiceSetRobotJointsParameter(const vorn_robot_namespace::RobotJointsParameter& param);
  int robotServiceGetRobotJointsParameter(vorn_robot_namespace::RobotJointsParameter& param);
  // Stores the record, then answers 30000; the getter answers 0.
  int robotServiceSetRobotBaseParameters(const vorn_robot_namespace::RobotBaseParameters& param);
  int robotServiceGetRobotBaseParameters(vorn_robot_namespace::RobotBaseParameters& param);
  int robotServiceSetSeamTrackingParameters(const vorn_robot_namespace::SeamTracking& param);
  int robotServiceGetSeamTrackingParameters(vorn_robot_namespace::SeamTracking& param);
  int robotServiceSetRobotRecognitionParam(
      const vorn_robot_namespace::RobotRecongnitionParam& param);
  // The int is not read.
  int robotServiceGetRobotRecognitionParam(int index,
                                           vorn_robot_namespace::RobotRecongnitionParam& param);

  // Accepted without effect: read no argument, write no output, 0.
  int robotServiceExitRobotReduceMode();
  int robotServiceEnterRobotReduceMode();
  int robotServiceRobotSafetyguardResetSucc(unsigned char value);
  int robotServiceClearReducedModeError(unsigned char value);
  int robotServiceClearSystemEmergencyStop(unsigned char value);
  int robotServiceSetRobotPelkError(unsigned char* data, int length);
  int robotServiceSetRobotProjectStop();
  int robotServiceSetRobotProjectStartup();
  // Does not touch the start-up's board acceleration.
  int robotServiceSetRobotMaxACC(int value);
  // The string is left as it was.
  int robotServiceGetRobotEthernetDeviceName(std::string& name);
  // Writes true. 0.
  int robotServiceGetMacCommunicationStatus(bool& status);

  // Unsupported: read no argument (null pointers are fine), write no output,
  // change nothing, 30000.
  int robotServiceSetRobotAtOriginPose();
  int robotServiceJointPosRecover(bool enable);
  int moveZorvelTrack();
  int zorvelRoadPointHandle(const char* path, const double* referenceJoints,
                            vorn_robot_namespace::ToolInEndDesc& tool,
                            vorn_robot_namespace::wayPoint_S& waypoint);
  int HandlePosesFromFile(const char* path, const double* referenceJoints,
                          vorn_robot_namespace::ToolInEndDesc& tool,
                          std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  int moveCacheTrack();
  int parseRoadPointFileAndCacheResult(const char* path, const double* referenceJoints,
                                       vorn_robot_namespace::ToolInEndDesc& tool,
                                       vorn_robot_namespace::wayPoint_S& waypoint);
  int parsePoseListeAsRoadpointCollection(
      const double* referenceJoints, const vorn_robot_namespace::ToolInEndDesc& tool,
      const std::vector<vorn_robot_namespace::PositionAndQuaternion>& poses,
      std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  int parseFileAsRoadpointCollection(const char* path,
                                     vorn_robot_namespace::POSITION_ORIENTATION_TYPE type,
                                     const double* referenceJoints,
                                     const vorn_robot_namespace::ToolInEndDesc& tool,
                                     std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  int robotServiceSetWeaveMoveParameters(const vorn_robot_namespace::WeaveMove& weave);
  // Not the tool setter: that is robotServiceSetToolKinematicsParam.
  int robotServiceSetRobotTool(const vorn_robot_namespace::ToolInEndDesc& tool);
  int robotServiceSetEnableForceTeachWhenProjectIsRunning(bool enable);
  int robotServiceForceControlCalibrationZero();
  int robotServiceSetForceControlMass(double* values);
  int robotServiceSetForceControlDamp(double* values);
  int robotServiceSetForceControlStiffness(double* values);
  int robotServiceSetForceMaxValue(double* values);
  int robotServiceSetForceDeviation(double* values);
  int robotServiceGetRealtimeForceData(double* values);
  int robotServiceEnableForceControlPlan(bool enable);
  int robotServicEnableForceControlModeService(bool enable);
  int robotServiceSetForceControlModeExploreForceParam(double force, double distance);
  int robotServiceGetForceControlModeExploreForceParam(double& force, double& distance);
  int robotServiceSetForceControlModeAdmittancePatam(
      const vorn_robot_namespace::AdmittancePatam_t& param);
  int robotServiceGetForceControlModeAdmittancePatam(
      vorn_robot_namespace::AdmittancePatam_t& param);
  int robotServiceGetRobotGravityComponent(vorn_robot_namespace::RobotGravityComponent& gravity);
  int robotServiceRefreshRobotArmParamter();
  int robotServiceJointSaveDataFlash(int joint);
  int robotServiceSetRobotJointOffset(vorn_robot_namespace::RobotJointOffset& offset);
  int robotServiceSetJointParam_PosDS(int joint, unsigned short value);
  int robotServiceSetJointParam_PosD(int joint, unsigned short value);
  int robotServiceSetJointParam_PosI(int joint, unsigned short value);
  int robotServiceSetJointParam_PosP(int joint, unsigned short value);
  int robotServiceSetJointParam_SpeedDS(int joint, unsigned short value);
  int robotServiceSetJointParam_SpeedD(int joint, unsigned short value);
  int robotServiceSetJointParam_SpeedI(int joint, unsigned short value);
  int robotServiceSetJointParam_SpeedP(int joint, unsigned short value);
  int robotServiceSetJointParam_CurrentID(int joint, unsigned short value);
  int robotServiceSetJointParam_CurrentII(int joint, unsigned short value);
  int robotServiceSetJointParam_CurrentIP(int joint, unsigned short value);
  int robotServiceSetRobotConveyorSystemDelay(double delay);
  int robotServiceSetRobotConveyorTrackMaxAcc(double acc);
  int robotServiceSetRobotConveyorTrackMaxVelc(double velc);
  int robotServiceGetConveyorEncoderVal(int& value);
  int robotServiceEnableConveyorTrack();
  int robotServiceAppendObject2ConveyorTrackQueue(const vorn_robot_namespace::Pos& position,
                                                  const vorn_robot_namespace::Ori& orientation,
                                                  unsigned int timestamp);
  int robotServiceSetConveyorTrackDownstream(double distance);
  int robotServiceSetStartWindowDownstream(double distance);
  int robotServiceSetStartWindowUpstream(double distance);
  int robotServiceSetEncoderValPerMeter(const unsigned int& value);
  int robotServiceSetConveyorVelc(double velc);
  int robotServiceSetRobotCameraCalib(const vorn_robot_namespace::ToolInEndDesc& calib);
  int robotServiceSetConveyorDir(int dir);
  int robotServiceSetConveyorStop();
  int robotServiceSetConveyorStartup();
  int robotServiceSetConveyorEncoderReset();
  int robotServiceGetPelkSafetyStatus(vorn_robot_namespace::PelkSafetyStatus& status);
  // Unsupported although the setter works.
  int robotServiceGetRobotSafetyConfig(vorn_robot_namespace::RobotSafetyConfig& config);
  // Track moves over the global waypoints, relative moves through the
  // controller's path offset, and their vector helpers.
  //
  // Under the convention (the waypoint lock released on any failure). Runs
  // the global waypoints as line segments, a joint spline, an arc or a full
  // circle; each waypoint's pose is its position and the controller's angles
  // of its orientation. All kinds send the end line limits as "a" and "v";
  // the line segments send blend radius 0, arc and circle the global one.
  // Kinds other than 3, 10, 11 and 12 answer 30000 without taking the lock;
  // an empty list answers 0 (lines) or 30000 (spline); arc and circle need
  // exactly three waypoints (10002 without a request). Spline, arc and
  // circle first check that the robot stands at the first waypoint: 21007
  // when its joints are 0.0001 (spline) or 0.0002 (arc, circle) or farther
  // from the inverse-kinematics solution, 10012 when 12 solves 1 ms apart
  // all fail; nothing is commanded then. The first refused command ends
  // every kind with the controller's answer (no wait). Lines with `wait`
  // solve each reached waypoint (10012 as above) and wait for its motion,
  // all under the lock; the other kinds wait after releasing it, only when
  // the track was accepted. A full circle of collinear or coincident
  // waypoints answers 10002 before any circle command. Blocks other
  // waypoint operations while it runs.
  int robotServiceTrackMove(vorn_robot_namespace::move_track kind, bool wait);
  // The fourth point of the circle through the positions p1, p2, p3 (first
  // three values of each read; each must hold three): the middle of the arc
  // from p3 back to p1 that does not hold p2. Appends its x, y, z to out
  // (never cleared) and answers 1; answers 0 with out untouched for
  // collinear or coincident points (or an input of fewer than three
  // values). No remote call, never throws except std::bad_alloc.
  int circleFourthPoint(const std::vector<double>& p1, const std::vector<double>& p2,
                        const std::vector<double>& p3, std::vector<double>& out);
  // Euclidean distance; -1.0 for vectors of different lengths, 0.0 for two
  // empty ones. Pure.
  static double vectorDistance(const std::vector<double>& a, const std::vector<double>& b);
  // The cross product of the first three values of each (each must hold
  // three). Pure.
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
  // The joint form moves to the inverse-kinematics joints of the current
  // pose (21104 without a move when the solve fails) and, with `wait`,
  // waits until the joints are there; the line form moves to the current
  // pose and, with `wait`, waits for its inverse-kinematics joints (10012
  // when 12 solves fail). The waits run also after a refused step; a wait
  // that gives up (10012, 10021) answers its own code.
  int robotMoveJointToTargetPositionByRelative(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::MoveRelative& offset, bool wait);
  int robotMoveLineToTargetPositionByRelative(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::MoveRelative& offset, bool wait);

  // Moves to a target position and rotate moves.
  // Under the convention; none throws VornException. A short controller
  // answer (tool pose, quaternion, composed pose) answers 10010.
  // Joint angles that put the flange at a position of the frame with the
  // start waypoint's orientation: the orientation o is the start's (type 0)
  // or baseToUserCoordinate's of the start pose (type 2, its failure
  // returned); userToBaseCoordinate of (position, o) in the frame with the
  // tool gives the base position b (its failure returned); then the nearest
  // robotServiceRobotIk of b and the start's own orientation, near the
  // start's joints: its result as it came (any non-zero code a failure).
  // Other frame types 10002 without a request.
  int getTargetWaypointByPosition(
      const vorn_robot_namespace::wayPoint_S& start,
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      vorn_robot_namespace::wayPoint_S& result);
  // The same from the robot's present state: getTcpPose, getJointPositions,
  // the controller's quaternion of the pose's angles (in this order).
  int getJointAngleByTargetPositionKeepCurrentOri(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      vorn_robot_namespace::wayPoint_S& result);
  // Writes the six angles only when the result is 0; 10002 for a null
  // array without a request.
  int getJointAngleByTargetPositionKeepCurrentOri(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      double* jointAngles);
  // The search's failure without a move, else the waypoint form of
  // robotServiceJointMove / robotServiceLineMove with the found joints.
  int robotMoveJointToTargetPosition(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      bool wait);
  int robotMoveLineToTargetPosition(
      const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
      const vorn_robot_namespace::Pos& position, const vorn_robot_namespace::ToolInEndDesc& tool,
      bool wait);
  // The waypoint form of robotServiceLineMove (only the joints are read).
  int robotServiceRotateMoveToWaypoint(const vorn_robot_namespace::wayPoint_S& waypoint, bool wait);
  // Turns the tool by angle (radians) about the axis (three values, used as
  // given, never normalised) while the tool centre point stays: about the
  // tool's axes for type 1, the user frame's for type 2 (its three taught
  // points; 10011 when a forward kinematics failed, 10015 when they define
  // no frame, no move), the base axes otherwise. The frame becomes the
  // relative offset's frame first, whatever follows. The result is the
  // controller's moveLine answer as it is; a refused move is returned at
  // once, an accepted one with `wait` answers waitarrive's result. 10002
  // for a null axis.
  int robotServiceRotateMove(const vorn_robot_namespace::CoordCalibrateByJointAngleAndTool& frame,
                             const double* axis, double angle, bool wait);
  // out = R(q) * axis, q normalised first (a zero q gives NaN). 0; 10002 for
  // a null pointer. No request.
  int robotServiceGetRotateAxisUserToBase(const vorn_robot_namespace::Ori& q, const double* axis,
                                          double* out);
  // target = source with orientation (angle, axis x, y, z): the rotation as
  // angle and axis, nothing normalised. 0; 10002 for a null axis. No request.
  int robotServiceGetRotateTargetWaypiont(const vorn_robot_namespace::wayPoint_S& source,
                                          const double* axis, double angle,
                                          vorn_robot_namespace::wayPoint_S& target);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
