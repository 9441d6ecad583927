/*
 * Four empty functions with C linkage; calling them changes nothing.
 */
#include "robot_service/rs_print.h"

extern "C" {
void print_tool_dynamics(void) {}
void print_waypoint(void) {}
void print_move_relative_offset(void) {}
void print_plan(void) {}
}
