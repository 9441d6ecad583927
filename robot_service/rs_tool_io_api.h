#ifndef ZUDIRO_ROBOT_SERVICE_RS_TOOL_IO_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_TOOL_IO_API_H

/* The rs_ functions of the tool parameters, the board and tool IO, the tool
 * supply and the online modes. Each calls one operation of the context's
 * service (service_interface.h says what it does) and answers its result.
 *
 * Common to all of them (valid C11 and C++17, like rs_api.h):
 *   1002  no context has the handle; nothing is done
 *   1003  a pointer argument is null; nothing is done (checked after the
 *         handle, so an unknown handle answers 1002 first)
 * Thread-safe like every rs_ function; the service itself serialises
 * nothing (see rs_api.h). */

#include "robot_service/rs_context_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- tool kinematics and dynamics ---------------------------------------- */

/* The tool last set on this context (all zero before). 0. */
ZUDIRO_API int rs_get_tool_kinematics_param(uint16_t handle, ZUDIRO_RS_T(ToolInEndDesc) * tool);
/* Sends the tool as the controller's TCP offset and keeps it: 0 once the
 * controller reports the offset applied, -1 when it does not within seven
 * polls, or a mapped code. */
ZUDIRO_API int rs_set_tool_kinematics_param(uint16_t handle,
                                            const ZUDIRO_RS_T(ToolInEndDesc) * tool);
/* The same call as rs_set_tool_kinematics_param. */
ZUDIRO_API int rs_set_tool_end_param(uint16_t handle, const ZUDIRO_RS_T(ToolInEndDesc) * tool);
/* A TCP offset of zeros (the kept tool stays): the controller's answer. */
ZUDIRO_API int rs_set_none_tool_kinematics_param(uint16_t handle);
/* The load last set on this context (all zero before). 0. */
ZUDIRO_API int rs_get_tool_dynamics_param(uint16_t handle, ZUDIRO_RS_T(ToolDynamicsParam) * load);
/* Keeps and sends the load: the controller's answer or a mapped code. */
ZUDIRO_API int rs_set_tool_dynamics_param(uint16_t handle,
                                          const ZUDIRO_RS_T(ToolDynamicsParam) * load);
/* A load of zeros (the kept load stays): the controller's answer. */
ZUDIRO_API int rs_set_none_tool_dynamics_param(uint16_t handle);

/* ---- board IO -------------------------------------------------------------- */
/* Kinds 0, 1 and 4 to 7; another kind answers 10002. rs_get_board_io_config
 * is below, for C++ only. */

/* Reads one point by its name (e.g. "SI05", "U_DI_01", "VI0"): 10002 for a
 * name that does not fit its kind, else 0, also when nothing could be read
 * (value then unchanged, a failed request printed). */
ZUDIRO_API int rs_get_board_io_status_by_name(uint16_t handle, ZUDIRO_RS_T(RobotIoType) type,
                                              const char* name, double* value);
/* Reads one point by its address: 0, 10002 outside the kind's points, or a
 * mapped code (value unchanged). */
ZUDIRO_API int rs_get_board_io_status_by_addr(uint16_t handle, ZUDIRO_RS_T(RobotIoType) type,
                                              int address, double* value);
/* Writes one output (kinds 5 and 7) by its name: 10002 for a name that
 * does not fit its kind, else 0 (a failed request printed). */
ZUDIRO_API int rs_set_board_io_status_by_name(uint16_t handle, ZUDIRO_RS_T(RobotIoType) type,
                                              const char* name, double value);
/* Writes one output (kinds 5 and 7) by its address: 0, 10002 or a mapped
 * code. */
ZUDIRO_API int rs_set_board_io_status_by_addr(uint16_t handle, ZUDIRO_RS_T(RobotIoType) type,
                                              int address, double value);

/* ---- tool IO and supply ------------------------------------------------------ */

/* The digital input state (1.0/0.0) of the tool point numbered by the last
 * two characters of a 9-character name ("T_DI/O_00" to "T_DI/O_03"): 0,
 * 10002 for another length, or a mapped code (value unchanged). */
ZUDIRO_API int rs_get_tool_io_status(uint16_t handle, const char* name, double* value);
/* Writes the tool output named "T_DI/O_00" to "T_DI/O_03" (any other name:
 * point 0); status 0 switches it on, any other value off. The controller's
 * answer or a mapped code. */
ZUDIRO_API int rs_set_tool_do_status(uint16_t handle, const char* name,
                                     ZUDIRO_RS_T(IO_STATUS) status);
/* Sets a tool point's direction (0 input, else output). 0 or a mapped code. */
ZUDIRO_API int rs_set_tool_io_type(uint16_t handle, ZUDIRO_RS_T(ToolDigitalIOAddr) point,
                                   ZUDIRO_RS_T(ToolIOType) direction);
/* The tool supply in volts. 0 or a mapped code. */
ZUDIRO_API int rs_get_tool_power_voltage(uint16_t handle, double* volts);
/* The tool supply as OUT_0V, OUT_12V or OUT_24V. 0 or a mapped code. */
ZUDIRO_API int rs_get_tool_power_type(uint16_t handle, ZUDIRO_RS_T(ToolPowerType) * type);
/* Sets the tool supply (any value but OUT_12V and OUT_24V switches it off):
 * the controller's answer or a mapped code. */
ZUDIRO_API int rs_set_tool_power_type(uint16_t handle, ZUDIRO_RS_T(ToolPowerType) type);

/* ---- online modes ---------------------------------------------------------- */

/* Whether board input "CI00" (online) or "CI01" (online master) is set;
 * false when it cannot be read. 0. */
ZUDIRO_API int rs_is_online_mode(uint16_t handle, bool* on);
ZUDIRO_API int rs_is_online_master_mode(uint16_t handle, bool* on);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <vector>

extern "C" {
/* Appends one entry (value -1.0) per point of the kind to *list, which is
 * never cleared: 0, or 10002 for a kind other than 0, 1 and 4 to 7. C++
 * only: the list is a std::vector. */
ZUDIRO_API int rs_get_board_io_config(uint16_t handle, vorn_robot_namespace::RobotIoType type,
                                      std::vector<vorn_robot_namespace::RobotIoDesc>* list);
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TOOL_IO_API_H */
