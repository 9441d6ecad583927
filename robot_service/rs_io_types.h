#ifndef ZUDIRO_ROBOT_SERVICE_RS_IO_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_IO_TYPES_H

/// \file
/// Board and tool IO of the robot service: the IO kinds, the listing record
/// and the small tool enumerations. The C11/C++17 subset of rs_types.h, which
/// includes this file (include that one); in C++ they live in
/// vorn_robot_namespace. The enumerations are 32-bit ints in C++ as well, so
/// any int value (a reserved or negative kind included) is a valid argument.

#include <stdint.h>

#include "robot_service/rs_int_enum.h"

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/// IO kinds. 2 and 3 are reserved; board operations take 0, 1 and 4 to 7.
typedef ZUDIRO_RS_INT_ENUM(RobotIoType){
    RobotBoardConfigurableDI = 0,  ///< Then the static-link inputs from address 16.
    RobotBoardConfigurableDO = 1,  ///< Then the static-link outputs from address 16.
    RobotBoardStandardDI = 4,
    RobotBoardStandardDO = 5,
    RobotBoardStandardAI = 6,
    RobotBoardStandardAO = 7,
    RobotToolDI = 8,
    RobotToolDO = 9,
    RobotToolAI = 10} RobotIoType;

/// One IO point as the listings describe it (80 bytes). label is all zero;
/// value is 1.0/0.0 for a digital point, the controller's reading for an
/// analog one, -1.0 in a configuration listing.
typedef struct RobotIoDesc {
  char label[32];    ///< All zero.
  RobotIoType type;  ///< The point's IO kind.
  char name[32];     ///< The point's name, NUL-terminated.
  int32_t address;   ///< The point's address within its kind.
  double value;  ///< 1.0 or 0.0 (digital), the reading (analog), -1.0 in a configuration listing.
} RobotIoDesc;

/// Level of a tool digital output: 0 switches it on, any other value off.
typedef ZUDIRO_RS_INT_ENUM(IO_STATUS){IO_STATUS_VALID = 0, IO_STATUS_INVALID = 1} IO_STATUS;

/// The tool digital IO points.
typedef ZUDIRO_RS_INT_ENUM(ToolDigitalIOAddr){TOOL_DIGITAL_IO_0 = 0, TOOL_DIGITAL_IO_1 = 1,
                                              TOOL_DIGITAL_IO_2 = 2,
                                              TOOL_DIGITAL_IO_3 = 3} ToolDigitalIOAddr;

/// Direction of a tool digital IO point: 0 input, any other value output.
typedef ZUDIRO_RS_INT_ENUM(ToolIOType){IO_IN = 0, IO_OUT = 1} ToolIOType;

/// The tool supply.
typedef ZUDIRO_RS_INT_ENUM(ToolPowerType){OUT_0V = 0, OUT_12V = 1, OUT_24V = 2} ToolPowerType;

/// Command of the board firmware update; passed on uninterpreted.
typedef ZUDIRO_RS_INT_ENUM(update_board_firmware_cmd){
    UPDATE_BOARD_FIRMWARE_CMD_0 = 0} update_board_firmware_cmd;

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_IO_TYPES_H */
