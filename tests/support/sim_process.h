#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zudiro_test {

// The controller simulator as a child process, scripted over its stdin/stdout.
// Closing our end of its stdin ends it; the destructor does that, waits up to
// 2 s and kills it if it is still there. Not thread-safe: one test thread
// drives it.
class SimProcess {
 public:
  // Starts the simulator and reads its port line. Throws std::runtime_error
  // when it cannot be started or does not report its ports in time.
  SimProcess();
  // The same with simulator flags, e.g. {"--base-port"} (see controller_sim.py).
  // With "--serve" (serve mode: no commands, ports only) the destructor ends
  // it with SIGTERM.
  explicit SimProcess(const std::vector<std::string>& flags);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  int rpcPort() const { return ports_.value("rpc", 0); }
  int rtdePort() const { return ports_.value("rtde", 0); }
  // P of the --base-port layout (JSON-RPC on P + 4, real-time on P + 10).
  int basePort() const { return ports_.value("base", 0); }
  const nlohmann::json& ports() const { return ports_; }
  int scriptPort() const { return ports_.value("script", 0); }

  // Sends one command, returns its reply. Throws std::runtime_error on a
  // broken pipe, a time-out or a reply with "ok": false.
  nlohmann::json command(const nlohmann::json& cmd,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Convenience wrappers of the control commands.
  void setAction(const std::string& method, const nlohmann::json& action);
  void script(const std::string& method, const nlohmann::json& actions);
  nlohmann::json requests();
  bool waitRequests(int n, int timeout_ms = 5000);
  // Default action of `method` chosen by the request's parameter `param`:
  // `cases` is an array of [value, action] pairs, `fallback` the action when
  // no value matches (see by_param in controller_sim.py).
  void setByParam(const std::string& method, const std::string& param, const nlohmann::json& cases,
                  const nlohmann::json& fallback);

 private:
  nlohmann::json exchange(const nlohmann::json& cmd, std::chrono::milliseconds timeout);
  std::string readLine(std::chrono::milliseconds timeout);
  void stop();

  pid_t pid_ = -1;
  bool serve_ = false;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string pending_;
  nlohmann::json ports_;
};

// One type-1 frame ("SOF", 1, big-endian 4-byte length) around payload.
std::string typeOneFrame(const std::string& payload);

std::string toHex(const std::string& bytes);
std::string fromHex(const std::string& hex);

}  // namespace zudiro_test
