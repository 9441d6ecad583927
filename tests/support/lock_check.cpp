// The check of every C++ test: the user's code (a log handler, a subscriber,
// a publish's builder, a script writer or event callback) never runs while
// its thread holds one of a client's locks. A breach ends the test process
// at once, naming what ran, so every test that reaches such code is a
// witness.
#include <cstdio>
#include <cstdlib>

#include "src/tcp/held.h"

namespace zudiro_test {
namespace {

void breach(const char* what, int depth) {
  std::fprintf(stderr, "lock check: %s runs while this thread holds %d client lock(s)\n", what,
               depth);
  std::fflush(stderr);
  std::abort();
}

struct Install {
  Install() { kesh::vorn_sdk::tcp::Held::onViolation(&breach); }
} install;

}  // namespace
}  // namespace zudiro_test
