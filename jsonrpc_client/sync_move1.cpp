#include "jsonrpc_client/sync_move1.h"

namespace kesh {
namespace common_interface {

SyncMove::~SyncMove() = default;

}  // namespace common_interface
}  // namespace kesh
