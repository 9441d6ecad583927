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
  // "0.22.3"; no connection needed.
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
  int robotServiceRobotFk(const double* jointAngles, int count, vorn_robot_namespace::wayPoint_S& wp);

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

  // Offline track, position streaming, identification placeholders, tool
  // calibration.
  // The offline track: joint waypoints collected in the service, played by the
  // controller through its path buffer "rec". Every access to the track holds
  // the track lock, so the track operations are thread-safe among themselves.
  // Appends the list at the end of the track, its waypoints together and in
  // order. 0. Throws std::bad_alloc only.
  int robotServiceOfflineTrackWaypointAppend(
      const std::vector<vorn_robot_namespace::wayPoint_S>& waypoints);
  // Appends a track file: one waypoint per line (line feed; a final line feed
  // ends the last line), up to six joint angles each, read as formatted
  // doubles with exactly one non-blank separator character between two
  // numbers (blanks may precede it); a line stops at its sixth number or at
  // the first text that does not continue that pattern, an out-of-range
  // number included; angles not read are 0, and so are position and
  // orientation. The file goes to the track in lists of 2000. 0; 10001 for a
  // file without lines; 10002 with "sdk log: file not exist." on standard
  // output when it cannot be opened (or path is null), and with a text when
  // it holds more than kOfflineTrackFileMaxLines lines or a line longer than
  // kOfflineTrackFileMaxLineLength characters (service_offline.h); the track
  // is unchanged whenever the result is not 0. Throws std::bad_alloc only.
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

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
