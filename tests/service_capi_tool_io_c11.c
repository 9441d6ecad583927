/* The tool and IO rs_ functions must be callable from C11 through rs_api.h. */
#include "robot_service/rs_api.h"

/* Sets, reads back and clears the tool records, then reaches board and tool IO by name and by
   address. One tool, one load and one value are reused, so each read may replace what was there
   before. */
int serviceCapiToolIoFromC(uint16_t handle) {
  ToolInEndDesc tool = {{0.0, 0.0, 0.1}, {1.0, 0.0, 0.0, 0.0}};
  ToolDynamicsParam load = {0.0, 0.0, 0.05, 1.5, {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}}};
  ToolPowerType supply = OUT_0V;
  double value = 0.0;
  bool on = false;
  int rc = rs_set_tool_kinematics_param(handle, &tool);
  rc += rs_set_tool_end_param(handle, &tool);
  rc += rs_get_tool_kinematics_param(handle, &tool);
  rc += rs_set_none_tool_kinematics_param(handle);
  rc += rs_set_tool_dynamics_param(handle, &load);
  rc += rs_get_tool_dynamics_param(handle, &load);
  rc += rs_set_none_tool_dynamics_param(handle);
  rc += rs_get_board_io_status_by_name(handle, RobotBoardConfigurableDI, "SI00", &value);
  rc += rs_get_board_io_status_by_addr(handle, RobotBoardStandardAI, 0, &value);
  rc += rs_set_board_io_status_by_name(handle, RobotBoardStandardDO, "U_DO_00", 1.0);
  rc += rs_set_board_io_status_by_addr(handle, RobotBoardStandardAO, 1, 2.5);
  rc += rs_get_tool_io_status(handle, "T_DI/O_00", &value);
  rc += rs_set_tool_do_status(handle, "T_DI/O_01", IO_STATUS_VALID);
  rc += rs_set_tool_io_type(handle, TOOL_DIGITAL_IO_2, IO_OUT);
  rc += rs_get_tool_power_voltage(handle, &value);
  rc += rs_get_tool_power_type(handle, &supply);
  /* Passes the new type by value, so supply keeps what the read above left, and that is what the
     return adds. */
  rc += rs_set_tool_power_type(handle, OUT_24V);
  rc += rs_is_online_mode(handle, &on);
  /* Shares on with the call before it, so an answer written here replaces the earlier one and
     decides the 1 in the return. */
  rc += rs_is_online_master_mode(handle, &on);
  return rc + (on ? 1 : 0) + (int)supply;
}
