// Minimal native program against the installed library.
// Usage: basic_client [rpc_port]
#include <cstdio>
#include <cstdlib>

#include "robot_service/rs_print.h"

int main(int argc, char** argv) {
  int port = argc > 1 ? std::atoi(argv[1]) : 0;
  print_plan();
  std::printf("C++ example: linked against zudiro_rur (controller port %d)\n", port);
  return 0;
}
