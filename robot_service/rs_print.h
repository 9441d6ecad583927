#pragma once

#include "common_interface/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Kept for callers that link against them; they print nothing.
// Thread-safe; never fail.
ZUDIRO_API void print_tool_dynamics(void);
ZUDIRO_API void print_waypoint(void);
ZUDIRO_API void print_move_relative_offset(void);
ZUDIRO_API void print_plan(void);

#ifdef __cplusplus
}
#endif
