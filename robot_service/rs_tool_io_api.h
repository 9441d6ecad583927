#ifndef ZUDIRO_ROBOT_SERVICE_RS_TOOL_IO_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_TOOL_IO_API_H

/// \file
/// The rs_ functions of the tool parameters, the board and tool IO, the tool
/// supply and the online modes. Each calls one operation of the context's
/// service (service_interface.h says what it does) and answers its result.
///
/// Common to all of them (valid C11 and C++17, like rs_api.h):
/// - 1002: no context has the handle; nothing is done;
/// - 1003: a pointer argument is null; nothing is done (checked after the
///   handle, so an unknown handle answers 1002 first).
///
/// Thread-safe like every rs_ function; the service itself serialises
/// nothing (see rs_api.h).

#include "robot_service/rs_context_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- tool kinematics and dynamics ---------------------------------------- */

/// Copies out the tool last set on the context handle (all zero before); no request.
/// 0, 1002, 1003.
ZUDIRO_API int rs_get_tool_kinematics_param(uint16_t handle, ZUDIRO_RS_T(ToolInEndDesc) * tool);
/// Sets the tool on the context's controller as its TCP offset and keeps it.
/// 0 once the controller reports the offset applied, -1 when it does not within seven
/// polls 5 ms apart, a mapped code, 1002, 1003.
ZUDIRO_API int rs_set_tool_kinematics_param(uint16_t handle,
                                            const ZUDIRO_RS_T(ToolInEndDesc) * tool);
/// Sets the tool as the TCP offset: the same call as rs_set_tool_kinematics_param.
ZUDIRO_API int rs_set_tool_end_param(uint16_t handle, const ZUDIRO_RS_T(ToolInEndDesc) * tool);
/// Sets a TCP offset of zeros (no tool) on the context's controller; the kept tool stays.
/// The controller's answer, a mapped code or 1002.
ZUDIRO_API int rs_set_none_tool_kinematics_param(uint16_t handle);
/// Copies out the tool load last set on the context handle (all zero before); no request.
/// 0, 1002, 1003.
ZUDIRO_API int rs_get_tool_dynamics_param(uint16_t handle, ZUDIRO_RS_T(ToolDynamicsParam) * load);
/// Keeps the tool load (kg, metres) and sends it to the context's controller.
/// The controller's answer, a mapped code, 1002, 1003.
ZUDIRO_API int rs_set_tool_dynamics_param(uint16_t handle,
                                          const ZUDIRO_RS_T(ToolDynamicsParam) * load);
/// Sets a tool load of zeros on the context's controller; the kept load stays.
/// The controller's answer, a mapped code or 1002.
ZUDIRO_API int rs_set_none_tool_dynamics_param(uint16_t handle);

/* ---- board IO -------------------------------------------------------------- */
/* Kinds 0, 1 and 4 to 7; another kind answers 10002. rs_get_board_io_config
 * is below, for C++ only. */

/// Reads one board IO point of the context's robot by its name (e.g. "SI05", "VI0").
/// 10002 for a name that does not fit its kind, else 0, also when nothing could be read
/// (value then unchanged, a failed request printed); 1002; 1003.
ZUDIRO_API int rs_get_board_io_status_by_name(uint16_t handle, ZUDIRO_RS_T(RobotIoType) type,
                                              const char* name, double* value);
/// Reads one board IO point of the context's robot by its address.
/// 0, 10002 outside the kind's points, or a mapped code (value unchanged); 1002; 1003.
ZUDIRO_API int rs_get_board_io_status_by_addr(uint16_t handle, ZUDIRO_RS_T(RobotIoType) type,
                                              int address, double* value);
/// Writes one board output (kinds 5 and 7) of the context's robot by its name.
/// 10002 for a name that does not fit its kind, else 0 (a failed request printed);
/// 1002; 1003.
ZUDIRO_API int rs_set_board_io_status_by_name(uint16_t handle, ZUDIRO_RS_T(RobotIoType) type,
                                              const char* name, double value);
/// Writes one board output (kinds 5 and 7) of the context's robot by its address.
/// 0, 10002 or a mapped code; 1002.
ZUDIRO_API int rs_set_board_io_status_by_addr(uint16_t handle, ZUDIRO_RS_T(RobotIoType) type,
                                              int address, double value);

/* ---- tool IO and supply ------------------------------------------------------ */

/// Reads a tool digital input of the context's robot by name into value (1.0 on, 0.0 off).
/// The point is numbered by the last two characters of a 9-character name ("T_DI/O_00"
/// to "T_DI/O_03"): 0, 10002 for another length, or a mapped code (value unchanged);
/// 1002; 1003.
ZUDIRO_API int rs_get_tool_io_status(uint16_t handle, const char* name, double* value);
/// Sets the tool output named "T_DI/O_00" to "T_DI/O_03" of the context's robot.
/// Any other name writes point 0; status 0 switches it on, any other value off. The
/// controller's answer, a mapped code, 1002 or 1003.
ZUDIRO_API int rs_set_tool_do_status(uint16_t handle, const char* name,
                                     ZUDIRO_RS_T(IO_STATUS) status);
/// Sets a tool IO point's direction (0 input, else output) on the context's robot.
/// 0 whatever the controller answers, a mapped code or 1002.
ZUDIRO_API int rs_set_tool_io_type(uint16_t handle, ZUDIRO_RS_T(ToolDigitalIOAddr) point,
                                   ZUDIRO_RS_T(ToolIOType) direction);
/// Writes the tool supply voltage of the context's robot in volts.
/// 0, a mapped code, 1002 or 1003.
ZUDIRO_API int rs_get_tool_power_voltage(uint16_t handle, double* volts);
/// Writes the tool supply of the context's robot as OUT_0V, OUT_12V or OUT_24V.
/// 0, a mapped code, 1002 or 1003.
ZUDIRO_API int rs_get_tool_power_type(uint16_t handle, ZUDIRO_RS_T(ToolPowerType) * type);
/// Sets the tool supply of the context's robot: 12 V, 24 V, or off for any other value.
/// The controller's answer, a mapped code or 1002.
ZUDIRO_API int rs_set_tool_power_type(uint16_t handle, ZUDIRO_RS_T(ToolPowerType) type);

/* ---- online modes ---------------------------------------------------------- */

/// Writes whether the context's robot is in online mode: board input "CI00" is set.
/// 0 also when the input cannot be read (false is written), 1002 or 1003.
ZUDIRO_API int rs_is_online_mode(uint16_t handle, bool* on);
/// Writes whether the context's robot is in online master mode: board input "CI01" is set.
/// 0 also when the input cannot be read (false is written), 1002 or 1003.
ZUDIRO_API int rs_is_online_master_mode(uint16_t handle, bool* on);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <vector>

extern "C" {
/// Appends one entry (value -1.0) per board IO point of the kind to list.
/// The list is never cleared: 0, or 10002 for a kind other than 0, 1 and 4 to 7; 1002;
/// 1003. C++ only: the list is a std::vector.
ZUDIRO_API int rs_get_board_io_config(uint16_t handle, vorn_robot_namespace::RobotIoType type,
                                      std::vector<vorn_robot_namespace::RobotIoDesc>* list);
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TOOL_IO_API_H */
