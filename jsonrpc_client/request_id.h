#pragma once

#include <string>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {

// A fresh request id: XXXXXXXX-XXXX-XXXX, each X uniform over [0-9a-zA-Z],
// from one process-wide mt19937 seeded once from std::random_device.
// Thread-safe. Throws only std::bad_alloc (and whatever the random device
// throws on first use).
ZUDIRO_API std::string generateRequestId();

}  // namespace jsonrpc_client
}  // namespace kesh
