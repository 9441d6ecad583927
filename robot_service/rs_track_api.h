#ifndef ZUDIRO_ROBOT_SERVICE_RS_TRACK_API_H
#define ZUDIRO_ROBOT_SERVICE_RS_TRACK_API_H

/// \file
/// The track move of the C interface (valid C11 and C++17; the conventions
/// of rs_api.h hold).

#include "robot_service/rs_context_api.h"
#include "robot_service/rs_track_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Runs the global waypoints of the context handle as the given kind of track.
/// robotServiceTrackMove; with wait, waits for the motion without a time limit once it
/// runs. 0, 10002 (waypoint count, or a full circle without a circle), 10012, 21007 (the
/// robot is not at the first waypoint), 30000 (unknown kind or no spline waypoints), a
/// refused command's answer, the wait's answer or a mapped code; 1002 for an unknown
/// handle.
ZUDIRO_API int rs_move_track(uint16_t handle, ZUDIRO_RS_T(move_track) kind, bool wait);

#ifdef __cplusplus
}
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TRACK_API_H */
