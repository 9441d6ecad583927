// The rs_ functions of the tool parameters, board and tool IO, tool supply
// and online modes: each one forwarding through the call boundary, every
// pointer it dereferences or turns into a string listed as required.

#include <string>
#include <vector>

#include "robot_service/rs_boundary.h"
#include "robot_service/rs_tool_io_api.h"

namespace ns = vorn_robot_namespace;
using kesh::robot_service::rsCall;

extern "C" {

// ---- tool kinematics and dynamics ------------------------------------------------

int rs_get_tool_kinematics_param(uint16_t handle, ns::ToolInEndDesc* tool) {
  // The lambda dereferences tool, so tool is also passed after it: rsCall checks the pointers
  // listed there and answers 1003 without running the lambda. A pointer left off that list would
  // be dereferenced unchecked.
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetToolKinematicsParam(*tool); },
      tool);
}

int rs_set_tool_kinematics_param(uint16_t handle, const ns::ToolInEndDesc* tool) {
  // The service gets a reference to the caller's struct, not a copy made here, so the struct must
  // stay valid and unchanged until the call returns.
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetToolKinematicsParam(*tool); },
      tool);
}

int rs_set_tool_end_param(uint16_t handle, const ns::ToolInEndDesc* tool) {
  // Goes through the other rs_ function instead of rsCall, so the handle and null checks happen
  // there, and a change to that function changes this one too.
  return rs_set_tool_kinematics_param(handle, tool);
}

int rs_set_none_tool_kinematics_param(uint16_t handle) {
  // With no pointer argument there is nothing to list, so this call cannot answer 1003.
  return rsCall(handle,
                [](ServiceInterface& s) { return s.robotServiceSetNoneToolKinematicsParam(); });
}

int rs_get_tool_dynamics_param(uint16_t handle, ns::ToolDynamicsParam* load) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetToolDynamicsParam(*load); }, load);
}

int rs_set_tool_dynamics_param(uint16_t handle, const ns::ToolDynamicsParam* load) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceSetToolDynamicsParam(*load); }, load);
}

int rs_set_none_tool_dynamics_param(uint16_t handle) {
  return rsCall(handle,
                [](ServiceInterface& s) { return s.robotServiceSetNoneToolDynamicsParam(); });
}

// ---- board IO -----------------------------------------------------------------------

int rs_get_board_io_config(uint16_t handle, ns::RobotIoType type,
                           std::vector<ns::RobotIoDesc>* list) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // The service takes a list of kinds, so the single kind is wrapped: kind 5 becomes the
        // one-element vector {5}. Entries are appended to the caller's list, so two successful
        // calls with the same list and kind leave each point in it twice.
        return s.robotServiceGetBoardIOConfig(std::vector<ns::RobotIoType>{type}, *list);
      },
      list);
}

int rs_get_board_io_status_by_name(uint16_t handle, ns::RobotIoType type, const char* name,
                                   double* value) {
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        // The string is built inside the lambda, after the null check, because constructing a
        // std::string from a null pointer is undefined. Its type also selects the by-name
        // overload; an int in that place selects the by-address one.
        return s.robotServiceGetBoardIOStatus(type, std::string(name), *value);
      },
      name, value);
}

int rs_get_board_io_status_by_addr(uint16_t handle, ns::RobotIoType type, int address,
                                   double* value) {
  // Only value is listed: address is a plain int and is passed on as given, leaving the range
  // check to the service.
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceGetBoardIOStatus(type, address, *value); },
      value);
}

int rs_set_board_io_status_by_name(uint16_t handle, ns::RobotIoType type, const char* name,
                                   double value) {
  // Here value is an input passed by value, so name is the only pointer to check, unlike in the
  // read by name.
  return rsCall(
      handle,
      [&](ServiceInterface& s) {
        return s.robotServiceSetBoardIOStatus(type, std::string(name), value);
      },
      name);
}

int rs_set_board_io_status_by_addr(uint16_t handle, ns::RobotIoType type, int address,
                                   double value) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetBoardIOStatus(type, address, value);
  });
}

// ---- tool IO and supply ----------------------------------------------------------------

int rs_get_tool_io_status(uint16_t handle, const char* name, double* value) {
  // Both pointers are listed: name is turned into a string and value is written through.
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceGetToolIoStatus(std::string(name), *value); },
      name, value);
}

int rs_set_tool_do_status(uint16_t handle, const char* name, ns::IO_STATUS status) {
  // The status is forwarded unchanged. Its sense is the service's, where 0 means on, so it must
  // not be treated as a boolean here.
  return rsCall(
      handle,
      [&](ServiceInterface& s) { return s.robotServiceSetToolDOStatus(std::string(name), status); },
      name);
}

int rs_set_tool_io_type(uint16_t handle, ns::ToolDigitalIOAddr point, ns::ToolIOType direction) {
  return rsCall(handle, [&](ServiceInterface& s) {
    return s.robotServiceSetToolDigitalIOType(point, direction);
  });
}

int rs_get_tool_power_voltage(uint16_t handle, double* volts) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetToolPowerVoltageStatus(*volts); },
      volts);
}

int rs_get_tool_power_type(uint16_t handle, ns::ToolPowerType* type) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceGetToolPowerVoltageType(*type); },
      type);
}

int rs_set_tool_power_type(uint16_t handle, ns::ToolPowerType type) {
  return rsCall(handle,
                [&](ServiceInterface& s) { return s.robotServiceSetToolPowerVoltageType(type); });
}

// ---- online modes -------------------------------------------------------------------------

int rs_is_online_mode(uint16_t handle, bool* on) {
  // The return code does not tell an unreadable input from one that is off: both give 0 with false
  // in on.
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceIsOnlineMode(*on); }, on);
}

int rs_is_online_master_mode(uint16_t handle, bool* on) {
  return rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceIsOnlineMasterMode(*on); }, on);
}

}  // extern "C"
