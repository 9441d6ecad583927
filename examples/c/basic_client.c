/* Minimal C program against the installed library: one robot-service
 * context logged in to a controller, one joint move commanded (not waited
 * for), and logged out again.
 * Usage: basic_client_c [base_port] (JSON-RPC on base_port + 4, real-time
 * channel on base_port + 10). */
#include <stdio.h>
#include <stdlib.h>

#include "robot_service/rs_api.h"

int main(int argc, char** argv) {
  int port = argc > 1 ? atoi(argv[1]) : 8000;
  uint16_t handle = 0;
  bool loggedIn = false;
  int rc = rs_create_context(&handle);
  if (rc != 0) {
    fprintf(stderr, "rs_create_context: %d\n", rc);
    return 1;
  }
  rc = rs_login(handle, "127.0.0.1", port);
  if (rc != 0) {
    fprintf(stderr, "rs_login on base port %d: %d\n", port, rc);
    rs_destory_context(handle);
    return 1;
  }
  rs_get_login_status(handle, &loggedIn);
  printf("C example: context %u logged in on base port %d: %s\n", (unsigned)handle, port,
         loggedIn ? "yes" : "no");
  {
    /* Joint 1 of the arm turned a little; the call returns once the
     * controller accepted the move. */
    const double target[6] = {0.1, -0.2618, 1.7453, 0.4363, 1.5708, 0.0};
    int moved = rs_move_joint(handle, target, false);
    printf("C example: joint move commanded: %d\n", moved);
    if (moved != 0) {
      rs_destory_context(handle);
      return 1;
    }
  }
  rc = rs_logout(handle);
  rs_get_login_status(handle, &loggedIn);
  printf("C example: logout %d, logged in: %s\n", rc, loggedIn ? "yes" : "no");
  rs_destory_context(handle);
  return loggedIn ? 1 : 0;
}
