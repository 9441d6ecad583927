#ifndef ZUDIRO_ROBOT_SERVICE_RS_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_API_H

/// \file
/// The C interface of the robot service: each context handle names one
/// ServiceInterface of a process-wide table (at most 32 at a time).
///
/// Valid C11 and C++17. Every function returns int unless stated:
/// - 0: success, or the result of the service operation it calls;
/// - 1001, RS_ERR_NO_FREE_CONTEXT: the table already holds 32 contexts;
/// - 1002, RS_ERR_UNKNOWN_HANDLE: no context has the handle;
/// - 1003, RS_ERR_BAD_ARGUMENT: an argument is out of range or a required
///   pointer is null.
///
/// Handles are 16 bits; a handle is never given to two live contexts.
///
/// No exception leaves these functions. A failure the service reports as an
/// exception writes its text and a newline to standard error and answers the
/// service's mapped code (see service_interface.h); any other failure answers
/// 10001 (10003 for rs_login).
///
/// Threads: every function is thread-safe. Calls on different contexts run in
/// parallel; calls on one context share its service, which serialises nothing
/// itself (see service_interface.h). A function may be called from inside a
/// callback of the service, also on a context that is being destroyed (it
/// then answers 1002 or runs on the still-living service).

#include "robot_service/rs_context_api.h"
#include "robot_service/rs_kin_api.h"
#include "robot_service/rs_move_api.h"
#include "robot_service/rs_print.h"
#include "robot_service/rs_state_api.h"
#include "robot_service/rs_target_api.h"
#include "robot_service/rs_tool_io_api.h"
#include "robot_service/rs_track_api.h"
#include "robot_service/rs_types.h"

#endif /* ZUDIRO_ROBOT_SERVICE_RS_API_H */
