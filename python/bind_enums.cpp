// The enumerations, each with the `///` text of its definition, and their
// module-level value names. The order of the enumerations decides which one a
// shared module-level name (Running, PowerOn, ...) finally refers to: the
// last export wins.

#include "common_interface/type_def.h"
#include "common_interface/vorn_error_codes.h"
#include "python/bindings.h"
#include "python/conversions.h"
#include "python/documented.h"

namespace zudiro_py {
namespace ci = kesh::common_interface;

// Registers the enumerations right away: unlike the class functions it returns no callable, so
// types, values and short names are in place when it ends. export_values copies the values of one
// enum into m by plain attribute assignment, which replaces an existing entry without an error.
// The qualified form, such as RuntimeState.Running, is not affected. Moving a block can therefore
// change what a short name means to existing scripts.
void registerEnums(py::module_& m) {
  // These enumerators are read straight from the namespace, so the enum is unscoped, and pybind11
  // lets its values be compared with plain ints. The VORN_ prefix keeps the names apart from the
  // other exports here. The quoted spelling is what scripts use and mirrors the C++ enumerator, so
  // a rename has to reach both. pybind11 throws if one enum is given the same name twice.
  py::enum_<ci::VornErrorCodes>(m, "VornErrorCodes", classDoc<ci::VornErrorCodes>())
      .value("VORN_OK", ci::VORN_OK)
      .value("VORN_BAD_STATE", ci::VORN_BAD_STATE)
      .value("VORN_QUEUE_FULL", ci::VORN_QUEUE_FULL)
      .value("VORN_BUSY", ci::VORN_BUSY)
      .value("VORN_TIMEOUT", ci::VORN_TIMEOUT)
      .value("VORN_INVL_ARGUMENT", ci::VORN_INVL_ARGUMENT)
      .value("VORN_NOT_IMPLETEMENT", ci::VORN_NOT_IMPLETEMENT)
      .value("VORN_NO_ACCESS", ci::VORN_NO_ACCESS)
      .value("VORN_CONN_REFUSED", ci::VORN_CONN_REFUSED)
      .value("VORN_CONN_RESET", ci::VORN_CONN_RESET)
      .value("VORN_INPROGRESS", ci::VORN_INPROGRESS)
      .value("VORN_EIO", ci::VORN_EIO)
      .value("VORN_NOBUFFS", ci::VORN_NOBUFFS)
      .value("VORN_REQUEST_IGNORE", ci::VORN_REQUEST_IGNORE)
      .value("VORN_ALGORITHM_PLAN_FAILED", ci::VORN_ALGORITHM_PLAN_FAILED)
      .value("VORN_VERSION_INCOMPAT", ci::VORN_VERSION_INCOMPAT)
      .value("VORN_DIMENSION_ERR", ci::VORN_DIMENSION_ERR)
      .value("VORN_SINGULAR_ERR", ci::VORN_SINGULAR_ERR)
      .value("VORN_POS_BOUND_ERR", ci::VORN_POS_BOUND_ERR)
      .value("VORN_INIT_POS_ERR", ci::VORN_INIT_POS_ERR)
      .value("VORN_ELP_SETTING_ERR", ci::VORN_ELP_SETTING_ERR)
      .value("VORN_TRAJ_GEN_FAIL", ci::VORN_TRAJ_GEN_FAIL)
      .value("VORN_TRAJ_SELF_COLLISION", ci::VORN_TRAJ_SELF_COLLISION)
      .value("VORN_IK_NO_CONVERGE", ci::VORN_IK_NO_CONVERGE)
      .value("VORN_IK_OUT_OF_RANGE", ci::VORN_IK_OUT_OF_RANGE)
      .value("VORN_IK_CONFIG_DISMATCH", ci::VORN_IK_CONFIG_DISMATCH)
      .value("VORN_IK_JACOBIAN_FAILED", ci::VORN_IK_JACOBIAN_FAILED)
      .value("VORN_IK_NO_SOLU", ci::VORN_IK_NO_SOLU)
      .value("VORN_IK_UNKOWN_ERROR", ci::VORN_IK_UNKOWN_ERROR)
      .value("VORN_ERR_UNKOWN", ci::VORN_ERR_UNKOWN)
      .export_values();

  using RS = ci::RuntimeState;
  // Running points here only for a moment: RobotModeType and then JointStateType export the name
  // again. Stopped stays with this enum, because ForceControlState, which also has it, is not
  // exported.
  py::enum_<RS>(m, "RuntimeState", classDoc<RS>())
      .value("Running", RS::Running)
      .value("Retracting", RS::Retracting)
      .value("Pausing", RS::Pausing)
      .value("Paused", RS::Paused)
      .value("Stepping", RS::Stepping)
      .value("Stopping", RS::Stopping)
      .value("Stopped", RS::Stopped)
      .value("Aborting", RS::Aborting)
      .export_values();

  using RM = ci::RobotModeType;
  // Takes the short name Running from RuntimeState until JointStateType takes it in turn. Idle,
  // PowerOn and PowerOff are also claimed by later blocks, so scripts that mean the robot mode
  // have to write RobotModeType.PowerOn and the like.
  py::enum_<RM>(m, "RobotModeType", classDoc<RM>())
      .value("NoController", RM::NoController)
      .value("Disconnected", RM::Disconnected)
      .value("ConfirmSafety", RM::ConfirmSafety)
      .value("Booting", RM::Booting)
      .value("PowerOff", RM::PowerOff)
      .value("PowerOn", RM::PowerOn)
      .value("Idle", RM::Idle)
      .value("BrakeReleasing", RM::BrakeReleasing)
      .value("BackDrive", RM::BackDrive)
      .value("Running", RM::Running)
      .value("Maintaince", RM::Maintaince)
      .value("Error", RM::Error)
      .export_values();

  using SM = ci::SafetyModeType;
  // Five of these short names end up in later enums: Fault in JointStateType, RobotEmergencyStop
  // in StandardOutputRunState, SafeguardStop in SafetyInputAction, and both ReducedMode and
  // SystemEmergencyStop in SafetyOutputRunState.
  py::enum_<SM>(m, "SafetyModeType", classDoc<SM>())
      .value("Undefined", SM::Undefined)
      .value("Normal", SM::Normal)
      .value("ReducedMode", SM::ReducedMode)
      .value("Recovery", SM::Recovery)
      .value("Violation", SM::Violation)
      .value("ProtectiveStop", SM::ProtectiveStop)
      .value("SafeguardStop", SM::SafeguardStop)
      .value("SystemEmergencyStop", SM::SystemEmergencyStop)
      .value("RobotEmergencyStop", SM::RobotEmergencyStop)
      .value("Fault", SM::Fault)
      .export_values();

  using OM = ci::OperationalModeType;
  // No other enum in this function uses these three names, so their short forms do not depend on
  // where the block stands.
  py::enum_<OM>(m, "OperationalModeType", classDoc<OM>())
      .value("Disabled", OM::Disabled)
      .value("Automatic", OM::Automatic)
      .value("Manual", OM::Manual)
      .export_values();

  using CM = ci::RobotControlModeType;
  // Unknown, Position and Torque are exported again by the next block, so their short forms do not
  // reach this enum in the end. Speed, Servo, Freedrive, Force and Collision do.
  py::enum_<CM>(m, "RobotControlModeType", classDoc<CM>())
      .value("Unknown", CM::Unknown)
      .value("Position", CM::Position)
      .value("Speed", CM::Speed)
      .value("Servo", CM::Servo)
      .value("Freedrive", CM::Freedrive)
      .value("Force", CM::Force)
      .value("Torque", CM::Torque)
      .value("Collision", CM::Collision)
      .export_values();

  using JM = ci::JointServoModeType;
  // After this block the module's Position is JointServoModeType.Position. It cannot stand in for
  // RobotControlModeType.Position: pybind11 makes them separate classes, and passing one where a
  // method expects the other raises TypeError.
  py::enum_<JM>(m, "JointServoModeType", classDoc<JM>())
      .value("Unknown", JM::Unknown)
      .value("Open", JM::Open)
      .value("Current", JM::Current)
      .value("Velocity", JM::Velocity)
      .value("Position", JM::Position)
      .value("Torque", JM::Torque)
      .export_values();

  using JS = ci::JointStateType;
  // The final owner of Running, after RuntimeState and RobotModeType, and also of Idle and Fault.
  // Poweroff and RobotModeType's PowerOff differ in case, so they are two names and neither
  // replaces the other.
  py::enum_<JS>(m, "JointStateType", classDoc<JS>())
      .value("Poweroff", JS::Poweroff)
      .value("Idle", JS::Idle)
      .value("Fault", JS::Fault)
      .value("Running", JS::Running)
      .value("Bootload", JS::Bootload)
      .export_values();

  // 8 and 9 have two names each; the first registered is the one `name` reports.
  using SO = ci::StandardOutputRunState;
  // None is a Python keyword, so this value cannot be written with a dot;
  // getattr(StandardOutputRunState, "None") or __members__["None"] reaches it. The export takes
  // RobotEmergencyStop for good, but PowerOn and SystemEmergencyStop only until later blocks
  // replace them.
  py::enum_<SO>(m, "StandardOutputRunState", classDoc<SO>())
      .value("None", SO::None)
      .value("StopLow", SO::StopLow)
      .value("StopHigh", SO::StopHigh)
      .value("RunningHigh", SO::RunningHigh)
      .value("PausedHigh", SO::PausedHigh)
      .value("AtHome", SO::AtHome)
      .value("Handguiding", SO::Handguiding)
      .value("PowerOn", SO::PowerOn)
      .value("RobotEmergencyStop", SO::RobotEmergencyStop)
      .value("SystemEmergencyStop", SO::SystemEmergencyStop)
      .value("InternalEmergencyStop", SO::InternalEmergencyStop)
      .value("ExternalEmergencyStop", SO::ExternalEmergencyStop)
      .export_values();

  using SI = ci::StandardInputAction;
  // PowerOn passes from RobotModeType to StandardOutputRunState and then to this enum, which keeps
  // it. PowerOff comes here directly from RobotModeType. Handguide is a different name from
  // Handguiding above and HandGuide below.
  py::enum_<SI>(m, "StandardInputAction", classDoc<SI>())
      .value("Default", SI::Default)
      .value("Handguide", SI::Handguide)
      .value("GoHome", SI::GoHome)
      .value("StartProgram", SI::StartProgram)
      .value("StopProgram", SI::StopProgram)
      .value("PauseProgram", SI::PauseProgram)
      .value("PopupDismiss", SI::PopupDismiss)
      .value("PowerOn", SI::PowerOn)
      .value("PowerOff", SI::PowerOff)
      .value("ResumeProgram", SI::ResumeProgram)
      .value("SlowDown1", SI::SlowDown1)
      .value("SlowDown2", SI::SlowDown2)
      .value("SafeStop", SI::SafeStop)
      .value("RunningGuard", SI::RunningGuard)
      .value("MoveToFirstPoint", SI::MoveToFirstPoint)
      .export_values();

  using SIA = ci::SafetyInputAction;
  // Takes SafeguardStop and ReducedMode from SafetyModeType. SafeguardStop stays here, while
  // ReducedMode and Unassigned move on to the next block.
  py::enum_<SIA>(m, "SafetyInputAction", classDoc<SIA>())
      .value("Unassigned", SIA::Unassigned)
      .value("EmergencyStop", SIA::EmergencyStop)
      .value("SafeguardStop", SIA::SafeguardStop)
      .value("SafeguardReset", SIA::SafeguardReset)
      .value("ThreePositionSwitch", SIA::ThreePositionSwitch)
      .value("OperationalMode", SIA::OperationalMode)
      .value("HandGuide", SIA::HandGuide)
      .value("ReducedMode", SIA::ReducedMode)
      .value("AutomaticModeSafeguardStop", SIA::AutomaticModeSafeguardStop)
      .value("AutomaticModeSafeguardReset", SIA::AutomaticModeSafeguardReset)
      .export_values();

  using SOR = ci::SafetyOutputRunState;
  // Final owner of Unassigned, SystemEmergencyStop and ReducedMode. The short ReducedMode is
  // therefore an output state, after having been a safety mode and then an input action.
  py::enum_<SOR>(m, "SafetyOutputRunState", classDoc<SOR>())
      .value("Unassigned", SOR::Unassigned)
      .value("SystemEmergencyStop", SOR::SystemEmergencyStop)
      .value("NotSystemEmergencyStop", SOR::NotSystemEmergencyStop)
      .value("RobotMoving", SOR::RobotMoving)
      .value("RobotNotMoving", SOR::RobotNotMoving)
      .value("ReducedMode", SOR::ReducedMode)
      .value("NotReducedMode", SOR::NotReducedMode)
      .value("SafeHome", SOR::SafeHome)
      .value("RobotNotStopping", SOR::RobotNotStopping)
      .export_values();

  // NONE in capitals is an ordinary Python name, so both NONE and TaskFrameType.NONE can be
  // written directly, unlike the None of StandardOutputRunState.
  py::enum_<ci::TaskFrameType>(m, "TaskFrameType", classDoc<ci::TaskFrameType>())
      .value("NONE", ci::NONE)
      .value("POINT_FORCE", ci::POINT_FORCE)
      .value("FRAME_FORCE", ci::FRAME_FORCE)
      .value("MOTION_FORCE", ci::MOTION_FORCE)
      .export_values();

  // ERROR does not collide with RobotModeType's Error, because Python attribute names are
  // case-sensitive.
  py::enum_<ci::TraceLevel>(m, "TraceLevel", classDoc<ci::TraceLevel>())
      .value("FATAL", ci::FATAL)
      .value("ERROR", ci::ERROR)
      .value("WARNING", ci::WARNING)
      .value("INFO", ci::INFO)
      .value("DEBUG", ci::DEBUG)
      .export_values();

  // Not exported: their names (Running, None, Tool, ...) stay in the class.
  using FS = ci::ForceControlState;
  // Adding export_values here would redirect the short Running from JointStateType and the short
  // Stopped from RuntimeState.
  py::enum_<FS>(m, "ForceControlState", classDoc<FS>())
      .value("Stopped", FS::Stopped)
      .value("Starting", FS::Starting)
      .value("Stropping", FS::Stropping)
      .value("Running", FS::Running);

  using RF = ci::RefFrameType;
  // An export here would replace the module attribute None set by StandardOutputRunState. Inside
  // the class, None again needs getattr, while Tool, Path and Base can be written with a dot.
  py::enum_<RF>(m, "RefFrameType", classDoc<RF>())
      .value("None", RF::None)
      .value("Tool", RF::Tool)
      .value("Path", RF::Path)
      .value("Base", RF::Base);
}

}  // namespace zudiro_py
