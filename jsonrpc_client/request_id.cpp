#include "jsonrpc_client/request_id.h"

#include <mutex>
#include <random>

namespace kesh {
namespace jsonrpc_client {

std::string generateRequestId() {
  static const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static std::random_device device("default");
  static std::mt19937 engine(device());
  static std::mutex mutex;
  std::uniform_int_distribution<int> pick(0, 61);

  std::string id(18, '-');
  std::lock_guard<std::mutex> lock(mutex);
  for (int i = 0, pos = 0; i < 16; ++i, ++pos) {
    if (pos == 8 || pos == 13) ++pos;
    id[pos] = kAlphabet[pick(engine)];
  }
  return id;
}

}  // namespace jsonrpc_client
}  // namespace kesh
