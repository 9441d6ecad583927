#include "jsonrpc_client/request_id.h"

#include <cstring>
#include <mutex>
#include <random>

namespace kesh {
namespace jsonrpc_client {

namespace {

constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kCharsPerId = 16;
// Ids drawn per lock: the lock is taken once per batch, not once per id.
constexpr int kBatchIds = 32;

// The one engine of the process, seeded once from the random device; both
// live until the process ends.
struct Engine {
  std::random_device device{"default"};
  std::mt19937 engine{device()};
  std::mutex mutex;
};

Engine& engine() {
  static Engine e;
  return e;
}

// A thread's characters drawn ahead from the engine, used in order.
struct Batch {
  char chars[kBatchIds * kCharsPerId];
  int next = kBatchIds * kCharsPerId;  // empty
};
thread_local Batch t_batch;

// Flattened: the distribution and the engine inline into the loop.
__attribute__((flatten)) void refill(Batch& batch) {
  Engine& e = engine();
  std::uniform_int_distribution<int> pick(0, 61);
  std::lock_guard<std::mutex> lock(e.mutex);
  for (char& c : batch.chars) c = kAlphabet[pick(e.engine)];
  batch.next = 0;
}

}  // namespace

void generateRequestId(char (&out)[kRequestIdSize]) {
  Batch& batch = t_batch;
  if (batch.next == static_cast<int>(sizeof batch.chars)) refill(batch);
  const char* c = batch.chars + batch.next;
  batch.next += kCharsPerId;
  std::memcpy(out, c, 8);
  out[8] = '-';
  std::memcpy(out + 9, c + 8, 4);
  out[13] = '-';
  std::memcpy(out + 14, c + 12, 4);
}

std::string generateRequestId() {
  char id[kRequestIdSize];
  generateRequestId(id);
  return std::string(id, kRequestIdSize);
}

}  // namespace jsonrpc_client
}  // namespace kesh
