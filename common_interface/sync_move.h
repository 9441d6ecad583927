#pragma once

/// \file
/// Synchronised motion of one robot: SyncMove.

#include <string>
#include <unordered_set>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Synchronised motion of controller tasks for one robot. Per-robot: one
/// object per robot of a client; no synchronisation state is kept here.
///
/// Every method makes one remote call and returns the controller's answer: an
/// int is its status code passed on unchanged, a bool its answer. Identifiers
/// and task names are not checked. A task set goes out as a JSON array of its
/// names in the set's iteration order (an empty set as []).
/// Failures throw VornException with the bare method name in front of the
/// text: a JSON-RPC error keeps the server's code, everything else (transport,
/// a result of the wrong JSON type) has code -1. A late answer (waitSyncTasks)
/// holds the connection until it arrives or the request times out.
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API SyncMove {
 public:
  SyncMove() = default;
  virtual ~SyncMove();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  SyncMove(const SyncMove&) = delete;
  SyncMove& operator=(const SyncMove&) = delete;

  /// Switches synchronised motion on for the tasks of taskset under the identifier syncident.
  /// Python: taskset is a set of str.
  int syncMoveOn(const std::string& syncident, const std::unordered_set<std::string>& taskset);
  /// Switches synchronised motion off for the identifier syncident.
  int syncMoveOff(const std::string& syncident);
  /// Requests the synchronised segment id; the controller answers true or false.
  bool syncMoveSegment(int id);
  /// Suspends synchronised motion.
  int syncMoveSuspend();
  /// Resumes synchronised motion after syncMoveSuspend.
  int syncMoveResume();
  /// Undoes synchronised motion.
  int syncMoveUndo();
  /// Whether synchronised motion is on.
  bool isSyncMoveOn();
  /// Waits on the controller for the tasks of taskset under the identifier syncident.
  /// The call waits for the controller's answer up to the request time-out.
  int waitSyncTasks(const std::string& syncident, const std::unordered_set<std::string>& taskset);
  /// Plain sync of the robot's tasks.
  int sync();

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
