/*
 * Converts the shared enums and records to and from JSON. Enum conversions run in two layers: the
 * exported functions forward to templates in names, which search a table of names. The records
 * build on them: reading a RobotMsg takes its level through the TraceLevel table, and
 * namedParameter wraps an action or run state, already turned into its name, with the key a remote
 * call expects. RobotMsg is read but not written here, and RtdeRecipe is written but not read.
 * Apart from the tables, which stay constant once built, no state is shared.
 */
#include "common_interface/type_def.h"

#include <nlohmann/json.hpp>

#include "common_interface/json_integer.h"

namespace kesh {
namespace common_interface {

// The name tables. The header declares plain functions, so every
// translation unit sees the same conversions whether or not it includes the
// whole JSON library; these templates are only reached through them.
namespace {
namespace names {

// Rows are searched from the top by comparison, not indexed by enum value, so gaps and unordered
// values are harmless. The first row is special in every table here: it is the result when nothing
// matches. A new row therefore belongs after it, and an enumerator added to the header without a
// row here would be written under the first row's name without any error.
NLOHMANN_JSON_SERIALIZE_ENUM(RuntimeState, {
                                               {RuntimeState::Running, "Running"},
                                               {RuntimeState::Retracting, "Retracting"},
                                               {RuntimeState::Pausing, "Pausing"},
                                               {RuntimeState::Paused, "Paused"},
                                               {RuntimeState::Stopping, "Stopping"},
                                               {RuntimeState::Stopped, "Stopped"},
                                               {RuntimeState::Aborting, "Aborting"},
                                           })

NLOHMANN_JSON_SERIALIZE_ENUM(SafetyModeType,
                             {
                                 {SafetyModeType::Undefined, "Undefined"},
                                 {SafetyModeType::Normal, "Normal"},
                                 {SafetyModeType::ReducedMode, "ReducedMode"},
                                 {SafetyModeType::Recovery, "Recovery"},
                                 {SafetyModeType::Violation, "Violation"},
                                 {SafetyModeType::ProtectiveStop, "ProtectiveStop"},
                                 {SafetyModeType::SafeguardStop, "SafeguardStop"},
                                 {SafetyModeType::SystemEmergencyStop, "SystemEmergencyStop"},
                                 {SafetyModeType::RobotEmergencyStop, "RobotEmergencyStop"},
                                 {SafetyModeType::Fault, "Fault"},
                             })

NLOHMANN_JSON_SERIALIZE_ENUM(RobotModeType, {
                                                {RobotModeType::NoController, "NoController"},
                                                {RobotModeType::Disconnected, "Disconnected"},
                                                {RobotModeType::ConfirmSafety, "ConfirmSafety"},
                                                {RobotModeType::Booting, "Booting"},
                                                {RobotModeType::PowerOff, "PowerOff"},
                                                {RobotModeType::PowerOn, "PowerOn"},
                                                {RobotModeType::Idle, "Idle"},
                                                {RobotModeType::BrakeReleasing, "BrakeReleasing"},
                                                {RobotModeType::BackDrive, "BackDrive"},
                                                {RobotModeType::Running, "Running"},
                                                {RobotModeType::Maintaince, "Maintaince"},
                                                {RobotModeType::Error, "Error"},
                                            })

NLOHMANN_JSON_SERIALIZE_ENUM(OperationalModeType, {
                                                      {OperationalModeType::Disabled, "Disabled"},
                                                      {OperationalModeType::Automatic, "Automatic"},
                                                      {OperationalModeType::Manual, "Manual"},
                                                  })

NLOHMANN_JSON_SERIALIZE_ENUM(RobotControlModeType,
                             {
                                 {RobotControlModeType::Unknown, "Unknown"},
                                 {RobotControlModeType::Position, "Position"},
                                 {RobotControlModeType::Speed, "Speed"},
                                 {RobotControlModeType::Servo, "Servo"},
                                 {RobotControlModeType::Freedrive, "Freedrive"},
                                 {RobotControlModeType::Force, "Force"},
                                 {RobotControlModeType::Torque, "Torque"},
                                 {RobotControlModeType::Collision, "Collision"},
                             })

NLOHMANN_JSON_SERIALIZE_ENUM(JointStateType, {
                                                 {JointStateType::Poweroff, "Poweroff"},
                                                 {JointStateType::Idle, "Idle"},
                                                 {JointStateType::Fault, "Fault"},
                                                 {JointStateType::Running, "Running"},
                                                 {JointStateType::Bootload, "Bootload"},
                                             })

NLOHMANN_JSON_SERIALIZE_ENUM(JointServoModeType, {
                                                     {JointServoModeType::Unknown, "Unknown"},
                                                     {JointServoModeType::Open, "Open"},
                                                     {JointServoModeType::Current, "Current"},
                                                     {JointServoModeType::Velocity, "Velocity"},
                                                     {JointServoModeType::Position, "Position"},
                                                     {JointServoModeType::Torque, "Torque"},
                                                 })

NLOHMANN_JSON_SERIALIZE_ENUM(TraceLevel, {
                                             {FATAL, "FATAL"},
                                             {ERROR, "ERROR"},
                                             {WARNING, "WARNING"},
                                             {INFO, "INFO"},
                                             {DEBUG, "DEBUG"},
                                         })

NLOHMANN_JSON_SERIALIZE_ENUM(TaskFrameType, {
                                                {NONE, "NONE"},
                                                {FRAME_FORCE, "FRAME_FORCE"},
                                                {POINT_FORCE, "POINT_FORCE"},
                                                {MOTION_FORCE, "MOTION_FORCE"},
                                            })

NLOHMANN_JSON_SERIALIZE_ENUM(StandardInputAction,
                             {
                                 {StandardInputAction::Default, "Default"},
                                 {StandardInputAction::Handguide, "Handguide"},
                                 {StandardInputAction::PowerOn, "PowerOn"},
                                 {StandardInputAction::StartProgram, "StartProgram"},
                                 {StandardInputAction::StopProgram, "StopProgram"},
                                 {StandardInputAction::PauseProgram, "PauseProgram"},
                                 {StandardInputAction::ResumeProgram, "ResumeProgram"},
                                 {StandardInputAction::SlowDown1, "SlowDown1"},
                                 {StandardInputAction::SlowDown2, "SlowDown2"},
                                 {StandardInputAction::SafeStop, "SafeStop"},
                                 {StandardInputAction::RunningGuard, "RunningGuard"},
                                 {StandardInputAction::PowerOff, "PowerOff"},
                                 {StandardInputAction::MoveToFirstPoint, "MoveToFirstPoint"},
                                 {StandardInputAction::PopupDismiss, "PopupDismiss"},
                                 {StandardInputAction::GoHome, "GoHome"},
                             })

NLOHMANN_JSON_SERIALIZE_ENUM(
    StandardOutputRunState,
    {
        {StandardOutputRunState::None, "None"},
        {StandardOutputRunState::Handguiding, "Handguiding"},
        {StandardOutputRunState::PowerOn, "PowerOn"},
        {StandardOutputRunState::StopLow, "StopLow"},
        {StandardOutputRunState::StopHigh, "StopHigh"},
        {StandardOutputRunState::RunningHigh, "RunningHigh"},
        {StandardOutputRunState::PausedHigh, "PausedHigh"},
        {StandardOutputRunState::AtHome, "AtHome"},
        {StandardOutputRunState::InternalEmergencyStop, "InternalEmergencyStop"},
        {StandardOutputRunState::ExternalEmergencyStop, "ExternalEmergencyStop"},
        {StandardOutputRunState::RobotEmergencyStop, "RobotEmergencyStop"},
        {StandardOutputRunState::SystemEmergencyStop, "SystemEmergencyStop"},
    })

}  // namespace names
}  // namespace

// The forwarding functions down to the StandardOutputRunState pair share two rules. The names::
// qualifier must stay, since an unqualified call would choose the same non-template function and
// recurse forever. The functions themselves must stay too: without them the library's built-in
// enum conversion would apply, writing Paused as the number 3 instead of "Paused".
void to_json(nlohmann::json& j, const RuntimeState& e) { names::to_json(j, e); }
// e is assigned on every call, so a caller cannot tell a real "Running" from a fallback. For
// example "Paused" gives Paused, while "paused", 3 and null all give Running.
void from_json(const nlohmann::json& j, RuntimeState& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const SafetyModeType& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, SafetyModeType& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const RobotModeType& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, RobotModeType& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const OperationalModeType& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, OperationalModeType& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const RobotControlModeType& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, RobotControlModeType& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const JointStateType& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, JointStateType& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const JointServoModeType& e) { names::to_json(j, e); }
// Null or an unlisted name gives Unknown, whose value is -1; code that tests the result against 0
// is testing for Open.
void from_json(const nlohmann::json& j, JointServoModeType& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const TraceLevel& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, TraceLevel& e) { names::from_json(j, e); }
// The row position differs from the value: FRAME_FORCE is 2 but sits in the second row, before
// POINT_FORCE, which is 1. The search compares enumerators, so 2 still writes "FRAME_FORCE".
void to_json(nlohmann::json& j, const TaskFrameType& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, TaskFrameType& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const StandardInputAction& e) { names::to_json(j, e); }
void from_json(const nlohmann::json& j, StandardInputAction& e) { names::from_json(j, e); }
void to_json(nlohmann::json& j, const StandardOutputRunState& e) { names::to_json(j, e); }
// Reading and writing back can change the name: "RobotEmergencyStop" reads as 8, and the search
// for 8 stops at the earlier "InternalEmergencyStop" row. Swapping those rows would change what is
// sent.
void from_json(const nlohmann::json& j, StandardOutputRunState& e) { names::from_json(j, e); }

// The argument's type selects the key, so callers cannot pair an action with the wrong one.
// Building the pair converts the enum through its to_json above: GoHome gives {"action",
// "GoHome"}.
NamedParameter namedParameter(StandardInputAction action) { return {"action", action}; }

// Some enumerator names exist in both enums, and the key tells them apart: PowerOn of this type
// gives {"runstate", "PowerOn"}, that of StandardInputAction {"action", "PowerOn"}.
NamedParameter namedParameter(StandardOutputRunState runstate) { return {"runstate", runstate}; }

// Fills a local message and hands it over at the end, so a missing key or a wrong type halfway
// leaves the caller's msg untouched. The library finds this function by argument type when it
// reads a vector of RobotMsg, calling it once per element.
void from_json(const nlohmann::json& j, RobotMsg& msg) {
  // The controller's key order; "level" first decides which error an
  // incomplete element reports. Integers go through the shared integer reader
  // so an out-of-range float is an error, not undefined behaviour.
  RobotMsg m;
  // Goes through the name table, so a numeric level is not understood: 1 reads as FATAL, not as
  // ERROR. Only a missing key, or a j that is not an object, can fail here.
  m.level = j.at("level").get<TraceLevel>();
  // The target is unsigned 64-bit, so a float is cut toward zero, 12.9 giving 12, and 1e20 throws
  // because it is beyond 2^64.
  m.timestamp = decodeInteger<std::uint64_t>(j.at("timestamp"));
  m.code = decodeInteger<int>(j.at("code"));
  m.source = j.at("source").get<std::string>();
  // One element that is not a string makes the whole read throw; an empty array is fine and leaves
  // args empty.
  m.args = j.at("args").get<std::vector<std::string>>();
  // Must stay the last step: everything that can throw on bad input has run by now, and moving
  // hands over the string and vector without copying them.
  msg = std::move(m);
}

// Replaces the whole of j. The library makes an object of the braces because every inner list is a
// pair that starts with a string; an entry of another shape would turn the result into an array.
// The order of keys here does not matter, but segments becomes an array that keeps its order,
// which is the packet order. A frequency of 50 dumps as 50.0 because the field is a double, while
// chanel and trigger stay integers.
void to_json(nlohmann::json& j, const RtdeRecipe& recipe) {
  j = nlohmann::json{{"to_server", recipe.to_server},
                     {"chanel", recipe.chanel},
                     {"frequency", recipe.frequency},
                     {"trigger", recipe.trigger},
                     {"segments", recipe.segments}};
}

}  // namespace common_interface
}  // namespace kesh
