#ifndef ZUDIRO_ROBOT_SERVICE_RS_TRACK_TYPES_H
#define ZUDIRO_ROBOT_SERVICE_RS_TRACK_TYPES_H

/// \file
/// The kinds of track move over the service's global waypoints. Written in the
/// C11/C++17 subset of rs_types.h; in C++ it lives in vorn_robot_namespace. A
/// 32-bit int in C++ too, so any int value (an unknown kind included) is a
/// valid argument.

#include "robot_service/rs_types.h"

#ifdef __cplusplus
namespace vorn_robot_namespace {
#endif

/// The kind of track move of robotServiceTrackMove and rs_move_track.
typedef ZUDIRO_RS_INT_ENUM(move_track){
    /// A straight line to each waypoint in turn.
    TrackLineSegments = 3,
    /// One joint-space spline through the waypoints' joint angles.
    TrackJointSpline = 10,
    /// An arc from the first waypoint via the second to the third.
    TrackArc = 11,
    /* The whole circle through three waypoints, back to the first. */
    TrackCircle = 12} move_track;

#ifdef __cplusplus
} /* namespace vorn_robot_namespace */
#endif

#endif /* ZUDIRO_ROBOT_SERVICE_RS_TRACK_TYPES_H */
