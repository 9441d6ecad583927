#pragma once

#include <cstddef>
#include <string>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {

// The length of a request id: XXXXXXXX-XXXX-XXXX.
constexpr std::size_t kRequestIdSize = 18;

// A fresh request id: XXXXXXXX-XXXX-XXXX, each X uniform over [0-9a-zA-Z],
// from one process-wide mt19937 seeded once from std::random_device. Each
// thread takes the engine's lock once per batch of ids and keeps the batch's
// characters for its next ids, so ids stay distinct across threads.
// Thread-safe. The string form throws std::bad_alloc; both throw whatever
// the random device throws on first use.
ZUDIRO_API std::string generateRequestId();
// The same into `out`, without allocating.
ZUDIRO_API void generateRequestId(char (&out)[kRequestIdSize]);

}  // namespace jsonrpc_client
}  // namespace kesh
