#ifndef ZUDIRO_ROBOT_SERVICE_RS_CONTEXT_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_CONTEXT_API_H

/// \file
/// The part of the C interface every rs_ header shares: the record naming
/// macro, the C interface's own result codes, and the functions of the
/// contexts, the login and the user frame. The conventions of all rs_
/// functions are at the top of rs_api.h, which includes this file and every
/// other rs_*_api.h. Valid C11 and C++17.

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "common_interface/export.h"
#include "robot_service/rs_types.h"

#ifdef __cplusplus
/// Names a record of rs_types.h: in vorn_robot_namespace for C++, plain in C.
#define ZUDIRO_RS_T(name) vorn_robot_namespace::name
#else
#define ZUDIRO_RS_T(name) name
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// The C interface's own result codes.
enum { RS_ERR_NO_FREE_CONTEXT = 1001, RS_ERR_UNKNOWN_HANDLE = 1002, RS_ERR_BAD_ARGUMENT = 1003 };

/* ---- contexts ------------------------------------------------------------ */

/// Does nothing; need not be called. Returns 0.
ZUDIRO_API int rs_initialize(void);
/// Removes every context; their services close their connections. Returns 0.
/// Every earlier handle then answers 1002; the next new handle keeps counting.
ZUDIRO_API int rs_uninitialize(void);
/// Creates a context: a new service, not logged in, and a user frame of all zeros.
/// Writes its handle, counting up from 0 and never that of a live context. 0; 1001 when
/// 32 contexts exist (handle not written); 1003 for a null handle pointer (nothing
/// created).
ZUDIRO_API int rs_create_context(uint16_t* handle);
/// Removes the context named by handle and destroys its service.
/// The service closes its connections once no running call uses it any more. 0, or
/// 1002 when no context has the handle.
ZUDIRO_API int rs_destory_context(uint16_t handle);

/* ---- login ---------------------------------------------------------------- */

/// Logs the service of the context handle in to the controller at host and port.
/// JSON-RPC on port + 4, real-time channel on port + 10; the account setting is user name
/// and password. 0; -1 when the real-time channel cannot be reached, so also with no
/// controller at the address (the message topic cannot be set: "Set message topic fail!"
/// on standard output; -1 has no text); 10003 when the JSON-RPC connect or a login failed
/// while the real-time channel was reached; a mapped code; 1002 for an unknown handle.
/// After a logout or a lost channel it reconnects what is missing (0); while logged in it
/// answers 10003.
ZUDIRO_API int rs_login(uint16_t handle, const char* host, int port);
/// Logs the service of the context handle out (robotServiceLogout).
/// Both connections stay open until the context is destroyed. 0, a mapped code or 1002.
ZUDIRO_API int rs_logout(uint16_t handle);
/// Writes whether the JSON-RPC channel of the context handle is logged in.
/// Asks the controller nothing. 0; 1002 for an unknown handle; 1003 for a null status.
ZUDIRO_API int rs_get_login_status(uint16_t handle, bool* status);
/// Replaces the account setting that rs_login uses as user name and password.
/// The default is "ZADEZ3"; the text is copied and never logged. 0; 1003 for null.
ZUDIRO_API int rs_set_login_account(const char* account);

/* ---- the user frame of rs_move_joint_to and rs_move_line_to --------------- */

/// Makes the user frame of the context handle the base frame.
/// Coordinate type, calibration method and the three joint groups become zero; the tool
/// is kept. 0 or 1002.
ZUDIRO_API int rs_set_base_coord(uint16_t handle);
/// Copies the whole frame record into the user frame of the context handle.
/// The frame of rs_move_joint_to and rs_move_line_to. 0; 1002 for an unknown handle or
/// a null pointer.
ZUDIRO_API int rs_set_user_coord(uint16_t handle,
                                 const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame);

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_CONTEXT_API_H */
