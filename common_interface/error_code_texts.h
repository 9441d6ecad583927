#pragma once

#include "common_interface/export.h"

namespace kesh {
namespace common_interface {

// The message template of a controller message code (the code of a `RobotMsg`): a constant UTF-8
// text in which each "{}" stands for the message's next argument, in order, left unfilled. A code
// the controller does not define (including -1) gives "Max error code". Never returns null; the
// text lives as long as the process and must not be freed or changed.
// Never throws; thread-safe (pure lookup over constant data).
ZUDIRO_API const char* errorCode2Str(int code);

}  // namespace common_interface
}  // namespace kesh
