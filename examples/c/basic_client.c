/* A first C program against a controller, through the robot service's rs_
 * functions: log in, read the joints, move joint 1 a little and wait for
 * the end of the move, count the real-time waypoints of one second, log out.
 * Usage: basic_client_c [base_port [host]]: JSON-RPC on base_port + 4, the
 * real-time channel on base_port + 10 (the simulator's serve mode; base port
 * 30000 unless given). Built with a plain `cc -std=c11` line. */
/* [head] */
#define _POSIX_C_SOURCE 200809L
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "robot_service/rs_api.h"

static atomic_int waypoints;

/* Runs on the context's real-time thread, once per state packet (50 Hz). */
static void on_waypoint(const wayPoint_S* wp, void* arg) {
  (void)wp;
  (void)arg;
  atomic_fetch_add(&waypoints, 1);
}

static void print_joints(const char* what, const double* q) {
  printf("%s [%.4f, %.4f, %.4f, %.4f, %.4f, %.4f]\n", what, q[0], q[1], q[2], q[3], q[4], q[5]);
}
/* [/head] */

int main(int argc, char** argv) {
  int base = argc > 1 ? atoi(argv[1]) : 30000;
  const char* host = argc > 2 ? argv[2] : "127.0.0.1"; /* numeric IPv4 only */

  /* [quickstart] */
  uint16_t ctx = 0;
  if (rs_create_context(&ctx) != 0) return 1;
  /* JSON-RPC on base + 4, real-time on base + 10; the request time-out
   * becomes 1000 ms; the service drives the controller's first robot. */
  int rc = rs_login(ctx, host, base);
  if (rc != 0) {
    fprintf(stderr, "rs_login on %s base port %d: %d\n", host, base, rc);
    rs_destory_context(ctx);
    return 1;
  }
  bool loggedIn = false;
  rs_get_login_status(ctx, &loggedIn);
  printf("logged in: %s\n", loggedIn ? "yes" : "no");

  wayPoint_S wp;
  rc = rs_get_current_waypoint(ctx, &wp);
  print_joints("joint positions:", wp.jointAngles);

  /* The joint move sends the profile's first joint speed and acceleration
   * limits: set them first. true waits for the end of the move. */
  JointVelcAccParam speed = {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}};
  JointVelcAccParam acc = {{1.0, 1.0, 1.0, 1.0, 1.0, 1.0}};
  rs_set_global_joint_maxvelc(ctx, &speed);
  rs_set_global_joint_maxacc(ctx, &acc);
  double target[6];
  for (int i = 0; i < 6; ++i) target[i] = wp.jointAngles[i];
  target[0] += 0.1;
  printf("joint move: %d\n", rs_move_joint(ctx, target, true));
  rs_get_current_waypoint(ctx, &wp);
  print_joints("joint positions:", wp.jointAngles);

  /* Real-time waypoints: the service's 50 Hz state topic, for one second.
   * The callback runs from its registration on; false empties its slot (true
   * would change nothing: only a new registration brings it back). */
  rs_setcallback_realtime_roadpoint(ctx, on_waypoint, NULL);
  nanosleep(&(struct timespec){.tv_sec = 1}, NULL);
  rs_enable_push_realtime_roadpoint(ctx, false);
  printf("real-time waypoints in 1 s: %d\n", atomic_load(&waypoints));

  rs_logout(ctx);
  rs_destory_context(ctx); /* closes both connections */
  /* [/quickstart] */
  return rc == 0 ? 0 : 1;
}
