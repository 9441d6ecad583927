#pragma once

// Shared pieces of the remote-API tests: failure capture, log capture, a
// canned in-memory connector, and a connection to the simulator.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/logging.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/api_impl.h"
#include "src/connector_asio/connector_asio.h"
#include "tests/support/sim_process.h"

namespace zudiro_test {

// The code and text of the VornException that f throws (code 0 if none).
struct Outcome {
  int code = 0;
  std::string what;
};

template <typename F>
Outcome outcomeOf(F&& f) {
  try {
    f();
  } catch (const kesh::common_interface::VornException& e) {
    return {e.code(), e.what()};
  }
  return {};
}

// The request text with its random id replaced by "ID", so wire texts
// compare exactly.
inline std::string withoutId(const std::string& text) {
  return std::regex_replace(text, std::regex(R"("id":"[0-9a-zA-Z-]{18}")"), R"("id":"ID")");
}

// Collects the records of a component's log handler. Thread-safe.
class Records {
 public:
  struct Record {
    int level;
    std::string file;
    int line;
    std::string text;
  };
  kesh::LogHandler handler() {
    return [this](int level, const char* file, int line, const std::string& text) {
      std::lock_guard<std::mutex> lk(mu_);
      all_.push_back({level, file, line, text});
      added_.notify_all();
    };
  }
  std::vector<Record> snapshot() {
    std::lock_guard<std::mutex> lk(mu_);
    return all_;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto& r : snapshot()) out.push_back(r.text);
    return out;
  }
  // Records whose text begins with prefix.
  int count(const std::string& prefix) {
    int n = 0;
    for (auto& t : texts()) n += t.rfind(prefix, 0) == 0;
    return n;
  }
  void clear() {
    std::lock_guard<std::mutex> lk(mu_);
    all_.clear();
  }
  // Waits until n records begin with prefix; false when the timeout passed.
  bool waitFor(const std::string& prefix, int n = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lk(mu_);
    return added_.wait_for(lk, timeout, [&] {
      int found = 0;
      for (auto& r : all_) found += r.text.rfind(prefix, 0) == 0;
      return found >= n;
    });
  }

 private:
  std::mutex mu_;
  std::condition_variable added_;
  std::vector<Record> all_;
};

// Returns a canned reply (or runs `fail`) and keeps the requests it was given.
struct CannedConnector : jsonrpccxx::IClientConnector {
  std::string reply;
  std::function<void()> fail;
  std::vector<std::string> sent;
  std::string Send(const std::string& request) override {
    sent.push_back(request);
    if (fail) fail();
    return reply;
  }
};

// A logged-in JSON-RPC client on a fresh simulator (2 s request timeout).
class SimConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(conn->connect("127.0.0.1", sim.rpcPort()), 0);
    conn->login("u", "p");
    conn->setRequestTimeout(2000);
  }
  SimProcess sim;
  std::shared_ptr<kesh::vorn_sdk::ConnectorAsio> conn =
      std::make_shared<kesh::vorn_sdk::ConnectorAsio>();
  kesh::jsonrpc_client::ClientPtr client =
      std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
};

}  // namespace zudiro_test
