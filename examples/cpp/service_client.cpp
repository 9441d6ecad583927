// The robot service (ServiceInterface) from C++: log in on a base port, read
// the current waypoint, move joint 1 a little and wait for the end of the
// move, log out. Every operation returns an int code; getErrDescByCode gives
// its text.
// Usage: service_client [base_port [host]] (JSON-RPC on base_port + 4, the
// real-time channel on base_port + 10).
#include <cstdio>
#include <cstdlib>

#include "robot_service/service_interface.h"

namespace ns = vorn_robot_namespace;

int main(int argc, char** argv) {
  const int base = argc > 1 ? std::atoi(argv[1]) : 30000;
  const char* host = argc > 2 ? argv[2] : "127.0.0.1";

  ServiceInterface service;
  int rc = service.robotServiceLogin(host, base, "user", "password");
  std::printf("service login: %d %s\n", rc,
              service.getErrDescByCode(static_cast<ns::RobotErrorCode>(rc)).c_str());
  if (rc != 0) return 1;

  ns::wayPoint_S wp{};
  rc = service.robotServiceGetCurrentWaypointInfo(wp);
  std::printf("waypoint: %d, flange at %.4f %.4f %.4f\n", rc, wp.position.x, wp.position.y,
              wp.position.z);

  ns::JointVelcAccParam speed{{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}};
  ns::JointVelcAccParam acc{{1.0, 1.0, 1.0, 1.0, 1.0, 1.0}};
  service.robotServiceSetGlobalMoveJointMaxVelc(speed);
  service.robotServiceSetGlobalMoveJointMaxAcc(acc);
  double target[6];
  for (int i = 0; i < 6; ++i) target[i] = wp.jointAngles[i];
  target[0] -= 0.1;
  rc = service.robotServiceJointMove(target, true);
  std::printf("joint move: %d\n", rc);
  service.robotServiceGetCurrentWaypointInfo(wp);
  std::printf("joint 1 now: %.4f\n", wp.jointAngles[0]);

  std::printf("service logout: %d\n", service.robotServiceLogout());
  return rc == 0 ? 0 : 1;
}
