#pragma once

#include <string>
#include <unordered_set>

#include "common_interface/export.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

// Synchronised motion of controller tasks for one robot. Per-robot: one
// object per robot of a client; no synchronisation state is kept here.
//
// Every method makes one remote call and returns the controller's answer: an
// int is its status code passed on unchanged, a bool its answer. Identifiers
// and task names are not checked. A task set goes out as a JSON array of its
// names in the set's iteration order (an empty set as []).
// Failures throw VornException with the bare method name in front of the
// text: a JSON-RPC error keeps the server's code, everything else (transport,
// a result of the wrong JSON type) has code -1. A late answer (waitSyncTasks)
// holds the connection until it arrives or the request times out.
// Thread-safe: calls meet at the connection's request lock. A facade made
// without implementation throws VornException(-1) from every method.
class ZUDIRO_API SyncMove {
 public:
  SyncMove() = default;
  virtual ~SyncMove();

  int syncMoveOn(const std::string& syncident, const std::unordered_set<std::string>& taskset);
  int syncMoveOff(const std::string& syncident);
  bool syncMoveSegment(int id);
  int syncMoveSuspend();
  int syncMoveResume();
  int syncMoveUndo();
  bool isSyncMoveOn();
  int waitSyncTasks(const std::string& syncident, const std::unordered_set<std::string>& taskset);
  int sync();

 protected:
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
