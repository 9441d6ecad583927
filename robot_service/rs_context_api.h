#ifndef ZUDIRO_ROBOT_SERVICE_RS_CONTEXT_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_CONTEXT_API_H

/* The part of the C interface every rs_ header shares: the record naming
 * macro, the C interface's own result codes, and the functions of the
 * contexts, the login and the user frame. The conventions of all rs_
 * functions are at the top of rs_api.h, which includes this file and every
 * other rs_*_api.h. Valid C11 and C++17. */

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "common_interface/export.h"
#include "robot_service/rs_types.h"

/* The records of rs_types.h: in vorn_robot_namespace for C++, plain in C. */
#ifdef __cplusplus
#define ZUDIRO_RS_T(name) vorn_robot_namespace::name
#else
#define ZUDIRO_RS_T(name) name
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The C interface's own result codes. */
enum { RS_ERR_NO_FREE_CONTEXT = 1001, RS_ERR_UNKNOWN_HANDLE = 1002, RS_ERR_BAD_ARGUMENT = 1003 };

/* ---- contexts ------------------------------------------------------------ */

/* Does nothing; need not be called. 0. */
ZUDIRO_API int rs_initialize(void);
/* Removes every context (their services close their connections); the next
 * handle keeps counting. 0. */
ZUDIRO_API int rs_uninitialize(void);
/* Creates a context (a new service, not logged in, and a user frame of all
 * zeros) and writes its handle. 1001 when 32 exist (handle not written),
 * 1003 for a null handle pointer (nothing created). */
ZUDIRO_API int rs_create_context(uint16_t* handle);
/* Removes the context; its service closes its connections once no running
 * call uses it any more. 0 or 1002. */
ZUDIRO_API int rs_destory_context(uint16_t handle);

/* ---- login ---------------------------------------------------------------- */

/* Logs the context's service in (JSON-RPC on port + 4, real-time channel on
 * port + 10), with the account setting as user name and password. The
 * service's answer: 0, 10003 (a connect or login failed), -1 (the message
 * topic could not be set) or a mapped code; 1002. */
ZUDIRO_API int rs_login(uint16_t handle, const char* host, int port);
/* Logs out; both connections stay open until the context is destroyed. */
ZUDIRO_API int rs_logout(uint16_t handle);
/* Writes whether the JSON-RPC channel is logged in. 0, 1002, 1003 (null). */
ZUDIRO_API int rs_get_login_status(uint16_t handle, bool* status);
/* Replaces the account setting (default "ZADEZ3") that rs_login uses as user
 * name and password; the text is copied. 0; 1003 for null. Never logged. */
ZUDIRO_API int rs_set_login_account(const char* account);

/* ---- the user frame of rs_move_joint_to and rs_move_line_to --------------- */

/* Makes the frame the base frame: coordinate type, calibration method and
 * the three joint groups zero, the tool kept. 0 or 1002. */
ZUDIRO_API int rs_set_base_coord(uint16_t handle);
/* Copies the whole record into the frame. 0; 1002 for an unknown handle or
 * a null pointer. */
ZUDIRO_API int rs_set_user_coord(uint16_t handle,
                                 const ZUDIRO_RS_T(CoordCalibrateByJointAngleAndTool) * frame);

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_CONTEXT_API_H */
