/* Minimal C program against the installed library.
 * Usage: basic_client_c [rpc_port] */
#include <stdio.h>
#include <stdlib.h>

#include "robot_service/rs_print.h"

int main(int argc, char** argv) {
  int port = argc > 1 ? atoi(argv[1]) : 0;
  print_plan();
  printf("C example: linked against zudiro_rur (controller port %d)\n", port);
  return 0;
}
