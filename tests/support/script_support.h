#pragma once

// Script-channel test pieces: the simulator's script side, a connector whose
// event texts are captured, and a thread-safe list to wait on.

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/connector_script_tcp/connector_script_tcp.h"
#include "tests/support/sim_process.h"

namespace zudiro_test {

// Items pushed from any thread; a test waits for a count of them.
template <typename T>
class WaitList {
 public:
  void push(T item) {
    std::lock_guard<std::mutex> lk(mu_);
    items_.push_back(std::move(item));
    added_.notify_all();
  }
  bool waitCount(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lk(mu_);
    return added_.wait_for(lk, timeout, [&] { return items_.size() >= n; });
  }
  std::vector<T> items() {
    std::lock_guard<std::mutex> lk(mu_);
    return items_;
  }

 private:
  std::mutex mu_;
  std::condition_variable added_;
  std::vector<T> items_;
};

// The threads of this process with the given name (as the thread set it),
// -1 when they cannot be listed. A thread counts until it has ended: one
// that was joined is gone.
inline int threadsNamed(const std::string& wanted) {
  int n = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    n += name == wanted;
  }
  closedir(dir);
  return n;
}

// A connector whose parseEvent only keeps the event texts.
class CapturingScriptConnector : public kesh::vorn_sdk::ConnectorScriptTcp {
 public:
  explicit CapturingScriptConnector(WaitList<std::string>& texts) : texts_(texts) {}
  int parseEvent(std::string event) override {
    texts_.push(std::move(event));
    return 0;
  }

 private:
  WaitList<std::string>& texts_;
};

// Everything the simulator's script side received: the raw bytes of all its
// connections in order and the scripts split at the terminator.
struct ScriptsReceived {
  std::string raw;
  std::vector<std::string> scripts;
};

inline ScriptsReceived scriptsReceived(SimProcess& sim) {
  auto reply = sim.command({{"cmd", "script_received"}});
  ScriptsReceived out;
  for (auto& r : reply["raw"]) out.raw += fromHex(r["hex"].get<std::string>());
  for (auto& s : reply["scripts"]) out.scripts.push_back(fromHex(s["hex"].get<std::string>()));
  return out;
}

inline bool waitScripts(SimProcess& sim, int n, int timeout_ms = 5000) {
  return sim
      .command({{"cmd", "wait_scripts"}, {"n", n}, {"timeout_ms", timeout_ms}},
               std::chrono::milliseconds(timeout_ms + 5000))
      .value("ok", false);
}

// Waits until the script side has accepted n connections in all; the
// batches and raw bytes below go to the latest one.
inline bool waitScriptConnections(SimProcess& sim, int n, int timeout_ms = 5000) {
  return sim
      .command({{"cmd", "wait_script_conns"}, {"n", n}, {"timeout_ms", timeout_ms}},
               std::chrono::milliseconds(timeout_ms + 5000))
      .value("ok", false);
}

// Event texts joined by sep and ended by the terminator, in one write.
inline void sendBatch(SimProcess& sim, const std::vector<std::string>& events,
                      const std::string& sep = "\n") {
  sim.command({{"cmd", "script_batch"}, {"events", events}, {"sep", sep}});
}

// Raw bytes, in chunks of `chunk` bytes with a pause between them.
inline void sendRaw(SimProcess& sim, const std::string& bytes, int chunk = 0, int pause_ms = 0) {
  sim.command({{"cmd", "script_raw"},
               {"hex", toHex(bytes)},
               {"chunk", chunk},
               {"chunk_pause_ms", pause_ms}});
}

}  // namespace zudiro_test
