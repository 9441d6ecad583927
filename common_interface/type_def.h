#pragma once

/// \file
/// Enums and records that several parts of the library share (remote results,
/// real-time packets, the robot-service layer), with their JSON forms.
///
/// Only the JSON library's forward declarations come with this header: the
/// conversions are declared here and defined in type_def.cpp. A program that
/// converts these types itself includes <nlohmann/json.hpp> (or
/// common_interface/json_forms.h) as well.
///
/// Enums cross the wire by name, never by number. Each enum has one name
/// table (in type_def.cpp): a fixed sequence of (enumerator, name) pairs,
/// built once on first use
/// under the language's once-only guard and only read afterwards, so any thread
/// may convert at any time.
///   Reading (`j.get<E>()`): the first pair whose name equals the JSON value as
///   a whole (case matters; a number, null or any other non-string matches
///   nothing) gives the enumerator; no match gives the FIRST pair's enumerator.
///   Never throws.
///   Writing (`json j = e;`): the first pair whose enumerator equals the value
///   gives the name; no match gives the first pair's name. Never throws.
/// A list of names reads with `j.get<std::vector<E>>()`: a value that is not
/// an array throws nlohmann::json::type_error 302 ("type must be array, but is
/// <type>"); every element reads by the rule above, in array order.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

/// State of the controller's program runtime. Stepping has no wire name: no
/// reply ever reads as Stepping, and "Stepping" reads as Running.
enum class RuntimeState : int {
  Running = 0,
  Retracting = 1,
  Pausing = 2,
  Paused = 3,
  Stepping = 4,
  Stopping = 5,
  Stopped = 6,
  Aborting = 7,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the runtime state e as its name into j; a value outside the table writes "Running".
ZUDIRO_API void to_json(nlohmann::json& j, const RuntimeState& e);
/// Reads the runtime state e from its name in j; any other value reads as Running.
ZUDIRO_API void from_json(const nlohmann::json& j, RuntimeState& e);

/// Safety mode of a robot; an unknown name reads as Undefined.
enum class SafetyModeType : int {
  Undefined = 0,
  Normal = 1,
  ReducedMode = 2,
  Recovery = 3,
  Violation = 4,
  ProtectiveStop = 5,
  SafeguardStop = 6,
  SystemEmergencyStop = 7,
  RobotEmergencyStop = 8,
  Fault = 9,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the safety mode e as its name into j; a value outside the table writes "Undefined".
ZUDIRO_API void to_json(nlohmann::json& j, const SafetyModeType& e);
/// Reads the safety mode e from its name in j; any other value reads as Undefined.
ZUDIRO_API void from_json(const nlohmann::json& j, SafetyModeType& e);

/// Mode of a robot; an unknown name reads as NoController. "Maintaince" is the
/// controller's own spelling.
enum class RobotModeType : int {
  NoController = -1,
  Disconnected = 0,
  ConfirmSafety = 1,
  Booting = 2,
  PowerOff = 3,
  PowerOn = 4,
  Idle = 5,
  BrakeReleasing = 6,
  BackDrive = 7,
  Running = 8,
  Maintaince = 9,
  Error = 10,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the robot mode e as its name into j; a value outside the table writes "NoController".
ZUDIRO_API void to_json(nlohmann::json& j, const RobotModeType& e);
/// Reads the robot mode e from its name in j; any other value reads as NoController.
ZUDIRO_API void from_json(const nlohmann::json& j, RobotModeType& e);

/// Operational mode of a robot; an unknown name reads as Disabled and a value
/// outside the table writes "Disabled".
enum class OperationalModeType : int {
  Disabled = 0,
  Automatic = 1,
  Manual = 2,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the operational mode e as its name into j; a value outside the table writes "Disabled".
ZUDIRO_API void to_json(nlohmann::json& j, const OperationalModeType& e);
/// Reads the operational mode e from its name in j; any other value reads as Disabled.
ZUDIRO_API void from_json(const nlohmann::json& j, OperationalModeType& e);

/// The kind of control the controller exerts on a robot; an unknown name reads
/// as Unknown.
enum class RobotControlModeType : int {
  Unknown = 0,
  Position = 1,
  Speed = 2,
  Servo = 3,
  Freedrive = 4,
  Force = 5,
  Torque = 6,
  Collision = 7,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the control mode e as its name into j; a value outside the table writes "Unknown".
ZUDIRO_API void to_json(nlohmann::json& j, const RobotControlModeType& e);
/// Reads the control mode e from its name in j; any other value reads as Unknown.
ZUDIRO_API void from_json(const nlohmann::json& j, RobotControlModeType& e);

/// State of one joint (there is no value 1); an unknown name reads as Poweroff.
enum class JointStateType : int {
  Poweroff = 0,
  Idle = 2,
  Fault = 3,
  Running = 4,
  Bootload = 5,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the joint state e as its name into j; a value outside the table writes "Poweroff".
ZUDIRO_API void to_json(nlohmann::json& j, const JointStateType& e);
/// Reads the joint state e from its name in j; any other value reads as Poweroff.
ZUDIRO_API void from_json(const nlohmann::json& j, JointStateType& e);

/// Servo mode of one joint; an unknown name reads as Unknown (-1, not 0).
enum class JointServoModeType : int {
  Unknown = -1,
  Open = 0,
  Current = 1,
  Velocity = 2,
  Position = 3,
  Torque = 4,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the joint servo mode e as its name into j; a value outside the table writes "Unknown".
ZUDIRO_API void to_json(nlohmann::json& j, const JointServoModeType& e);
/// Reads the joint servo mode e from its name in j; any other value reads as Unknown.
ZUDIRO_API void from_json(const nlohmann::json& j, JointServoModeType& e);

/// Level of a controller message and of the trace interface's messages.
/// Unscoped with an unsigned underlying type (Python refuses negative levels);
/// an unknown name reads as FATAL and a value outside the table writes "FATAL".
enum TraceLevel : unsigned int {
  FATAL = 0,
  ERROR = 1,
  WARNING = 2,
  INFO = 3,
  DEBUG = 4,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the message level e as its name into j; a value outside the table writes "FATAL".
ZUDIRO_API void to_json(nlohmann::json& j, const TraceLevel& e);
/// Reads the message level e from its name in j; any other value reads as FATAL.
ZUDIRO_API void from_json(const nlohmann::json& j, TraceLevel& e);

/// Task frame of a force target. Unscoped with an unsigned underlying type like
/// TraceLevel (Python compares it with ints and refuses negative values). The
/// table is in the controller's order, not in value order; it is only written
/// (no reply carries one), a value outside it as "NONE".
enum TaskFrameType : unsigned int {
  NONE = 0,
  POINT_FORCE = 1,
  FRAME_FORCE = 2,
  MOTION_FORCE = 3,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the task frame type e as its name into j; a value outside the table writes "NONE".
ZUDIRO_API void to_json(nlohmann::json& j, const TaskFrameType& e);
/// Reads the task frame type e from its name in j; any other value reads as NONE.
ZUDIRO_API void from_json(const nlohmann::json& j, TaskFrameType& e);

/// Action bound to a digital input. The table is in the controller's order,
/// not in value order; unknown values and names give Default.
enum class StandardInputAction : int {
  Default = 0,
  Handguide = 1,
  GoHome = 2,
  StartProgram = 3,
  StopProgram = 4,
  PauseProgram = 5,
  PopupDismiss = 6,
  PowerOn = 7,
  PowerOff = 8,
  ResumeProgram = 9,
  SlowDown1 = 10,
  SlowDown2 = 11,
  SafeStop = 12,
  RunningGuard = 13,
  MoveToFirstPoint = 14,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the input action e as its name into j; a value outside the table writes "Default".
ZUDIRO_API void to_json(nlohmann::json& j, const StandardInputAction& e);
/// Reads the input action e from its name in j; any other value reads as Default.
ZUDIRO_API void from_json(const nlohmann::json& j, StandardInputAction& e);

/// Robot condition tied to an output. 8 and 9 have two names each; the table
/// lists the Internal/External names first, so 8 always writes
/// "InternalEmergencyStop" and 9 "ExternalEmergencyStop" while all four names
/// read. Unknown values and names give None.
enum class StandardOutputRunState : int {
  None = 0,
  StopLow = 1,
  StopHigh = 2,
  RunningHigh = 3,
  PausedHigh = 4,
  AtHome = 5,
  Handguiding = 6,
  PowerOn = 7,
  RobotEmergencyStop = 8,
  SystemEmergencyStop = 9,
  InternalEmergencyStop = 8,
  ExternalEmergencyStop = 9,
};

// Its JSON form, by the name table in type_def.cpp.
/// Writes the output run state e as its name into j; a value outside the table writes "None".
ZUDIRO_API void to_json(nlohmann::json& j, const StandardOutputRunState& e);
/// Reads the output run state e from its name in j; any other value reads as None.
ZUDIRO_API void from_json(const nlohmann::json& j, StandardOutputRunState& e);

/// Action bound to a safety input. Registered for Python only; never on the wire.
enum class SafetyInputAction : int {
  Unassigned = 0,
  EmergencyStop = 1,
  SafeguardStop = 2,
  SafeguardReset = 3,
  ThreePositionSwitch = 4,
  OperationalMode = 5,
  HandGuide = 6,
  ReducedMode = 7,
  AutomaticModeSafeguardStop = 8,
  AutomaticModeSafeguardReset = 9,
};

/// Robot condition tied to a safety output. Registered for Python only.
enum class SafetyOutputRunState : int {
  Unassigned = 0,
  SystemEmergencyStop = 1,
  NotSystemEmergencyStop = 2,
  RobotMoving = 3,
  RobotNotMoving = 4,
  ReducedMode = 5,
  NotReducedMode = 6,
  SafeHome = 7,
  RobotNotStopping = 8,
};

/// State of force control. "Stropping" is the controller's own spelling.
/// Registered for Python only.
enum class ForceControlState : int {
  Stopped = 0,
  Starting = 1,
  Stropping = 2,
  Running = 3,
};

/// Reference frame of a motion. Registered for Python only.
enum class RefFrameType : int {
  None = 0,
  Tool = 1,
  Path = 2,
  Base = 3,
};

/// One member of a remote call's named parameters (the value type of the
/// parameter map), so a stub can list it beside its other parameters.
using NamedParameter = std::pair<const std::string, nlohmann::json>;

/// The named parameter {"action", name of action}; a value outside the table sends "Default".
/// Never throws except std::bad_alloc; thread-safe.
ZUDIRO_API NamedParameter namedParameter(StandardInputAction action);
/// The named parameter {"runstate", name of runstate}.
/// 8 sends "InternalEmergencyStop", 9 "ExternalEmergencyStop", a value outside the table
/// "None". Never throws except std::bad_alloc; thread-safe.
ZUDIRO_API NamedParameter namedParameter(StandardOutputRunState runstate);

/// A controller message. A new one has every field zero or empty, level FATAL.
struct ZUDIRO_API RobotMsg {
  std::uint64_t timestamp = 0;    ///< The controller's time stamp of the message.
  TraceLevel level = FATAL;       ///< The message's level.
  int code = 0;                   ///< The message code; errorCode2Str gives its text.
  std::string source;             ///< Where the message comes from, as the controller names it.
  std::vector<std::string> args;  ///< The arguments that fill the code's text.
};

/// Reads one controller message object j into msg.
/// Takes "level", "timestamp", "code", "source" and "args" in that order, each by checked access:
/// - an element that is not an object throws type_error 304 ("cannot use at() with <type>"); a
///   missing key throws out_of_range 403 ("key 'source' not found"), so an element lacking both
///   "level" and "source" fails on "level";
/// - "level" reads by the TraceLevel table and never fails (any unlisted value, of any JSON
///   type, is FATAL);
/// - "timestamp" is a number (a negative integer wraps modulo 2^64, a float is truncated; a
///   boolean throws type_error 302, a float outside [0, 2^64) std::out_of_range); "code" a
///   number or a boolean (0/1); "source" a string; "args" an array of strings; anything else
///   throws the JSON type error.
/// msg is left unchanged when it throws. Thread-safe (distinct outputs).
/// A list reads with j.get<std::vector<RobotMsg>>(): a value that is not an array throws
/// type_error 302 ("type must be array, but is <type>"); a failing element fails the whole
/// list and nothing is returned.
ZUDIRO_API void from_json(const nlohmann::json& j, RobotMsg& msg);

/// A real-time topic recipe: direction (true: client to controller), chanel,
/// packets per second, trigger, and the names of the values in packet order.
/// A new one has every field zero or empty.
struct ZUDIRO_API RtdeRecipe {
  bool to_server = false;             ///< true: a topic to the controller; false: from it.
  int chanel = 0;                     ///< The topic's chanel (0 to 99 for a registered topic).
  double frequency = 0.0;             ///< Packets per second.
  int trigger = 0;                    ///< The trigger, sent as given.
  std::vector<std::string> segments;  ///< The names of the values, in packet order.
};

/// Writes a topic recipe as the object of a topic request on chanel 100.
/// {"chanel":int,"frequency":float,"segments":[...],"to_server":bool,"trigger":int}:
/// "frequency" is always a floating-point number; members dump in key order. Never throws
/// except std::bad_alloc; thread-safe.
ZUDIRO_API void to_json(nlohmann::json& j, const RtdeRecipe& recipe);

}  // namespace common_interface
}  // namespace kesh
