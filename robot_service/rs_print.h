#pragma once

/// \file
/// Printing functions kept for callers that link against them; they print nothing.

#include "common_interface/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Kept for callers that link against them; they print nothing.
// Thread-safe; never fail.
/// Would print the tool load; does nothing.
ZUDIRO_API void print_tool_dynamics(void);
/// Would print a waypoint; does nothing.
ZUDIRO_API void print_waypoint(void);
/// Would print the relative offset of the moves; does nothing.
ZUDIRO_API void print_move_relative_offset(void);
/// Would print a plan; does nothing.
ZUDIRO_API void print_plan(void);

#ifdef __cplusplus
}
#endif
