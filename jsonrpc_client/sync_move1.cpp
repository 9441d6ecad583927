/*
 * Forwards synchronized-move commands to the remote side for one robot, whose name SyncMove1 puts
 * in the prefix. No sync state is held here: syncident is the text that ties syncMoveOn,
 * waitSyncTasks and syncMoveOff together, so callers must repeat it exactly.
 */
#include "jsonrpc_client/sync_move1.h"

#include <string>
#include <unordered_set>

namespace kesh {
namespace common_interface {

using jsonrpc_client::Params;
using jsonrpc_client::remoteCall;
using TaskSet = std::unordered_set<std::string>;

SyncMove::~SyncMove() = default;

// taskset is an unordered set, so duplicates collapse and no order is promised: building it from
// "a", "b", "a" leaves two names, which may be sent in either order.
int SyncMove::syncMoveOn(const std::string& syncident, const TaskSet& taskset) {
  return remoteCall<int>(d, "syncMoveOn", [&] {
    return Params{{"syncident", syncident}, {"taskset", taskset}};
  });
}
int SyncMove::syncMoveOff(const std::string& syncident) {
  return remoteCall<int>(d, "syncMoveOff", [&] { return Params{{"syncident", syncident}}; });
}
bool SyncMove::syncMoveSegment(int id) {
  return remoteCall<bool>(d, "syncMoveSegment", [&] { return Params{{"id", id}}; });
}
int SyncMove::syncMoveSuspend() { return remoteCall<int>(d, "syncMoveSuspend"); }
int SyncMove::syncMoveResume() { return remoteCall<int>(d, "syncMoveResume"); }
int SyncMove::syncMoveUndo() { return remoteCall<int>(d, "syncMoveUndo"); }
bool SyncMove::isSyncMoveOn() { return remoteCall<bool>(d, "isSyncMoveOn"); }
int SyncMove::waitSyncTasks(const std::string& syncident, const TaskSet& taskset) {
  return remoteCall<int>(d, "waitSyncTasks", [&] {
    return Params{{"syncident", syncident}, {"taskset", taskset}};
  });
}
int SyncMove::sync() { return remoteCall<int>(d, "sync"); }

}  // namespace common_interface
}  // namespace kesh
