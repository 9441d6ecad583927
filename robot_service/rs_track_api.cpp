// The rs_ track move: one forwarding call through the C boundary.

#include "robot_service/rs_track_api.h"

#include "robot_service/rs_boundary.h"

int rs_move_track(uint16_t handle, vorn_robot_namespace::move_track kind, bool wait) {
  return kesh::robot_service::rsCall(
      handle, [&](ServiceInterface& s) { return s.robotServiceTrackMove(kind, wait); });
}
