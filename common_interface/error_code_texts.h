#pragma once

/// \file
/// The texts of the controller's error codes and of the robot service's results.

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

/// Convert error code to string: the message template of a controller message code.
/// code is the code of a RobotMsg; each "{}" of the template stands for the message's next
/// argument, in order, left unfilled. A code the controller does not define (-1 included) gives
/// "Max error code". Never returns null; the text lives as long as the process and must not be
/// freed or changed. Never throws; thread-safe (pure lookup over constant data).
ZUDIRO_API const char* errorCode2Str(int code);

}  // namespace common_interface
}  // namespace kesh
