#pragma once

// Shared pieces of the remote-API tests: failure capture, log capture, a
// canned in-memory connector, and a connection to the simulator.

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

 private:
  std::mutex mu_;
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

// One row of an interface's wire table: the call (its result as JSON), the
// method name after the interface prefix, the exact "params" text ("" when
// the request has none), the controller's canned result, and what the call
// returns, as JSON.
template <typename Facade>
struct WireRow {
  std::function<nlohmann::json(Facade&)> call;
  const char* method;
  std::string params;
  nlohmann::json result;
  nlohmann::json expected;
};

// Scripts each row's result once, makes the calls in row order, and checks
// every returned value and every request's exact text (id masked). Names not
// scripted are answered "Method not found", so a misspelt name fails its row.
template <typename Facade>
void checkWireRows(SimProcess& sim, Facade& facade, const std::string& prefix,
                   const std::vector<WireRow<Facade>>& rows) {
  for (const auto& row : rows) sim.script(prefix + row.method, {{{"result", row.result}}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    nlohmann::json got;
    Outcome o = outcomeOf([&] { got = row.call(facade); });
    EXPECT_EQ(o.what, "");
    EXPECT_EQ(got, row.expected);
  }
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].method);
    std::string expected =
        R"({"id":"ID","jsonrpc":"2.0","method":")" + prefix + rows[i].method + "\"";
    if (!rows[i].params.empty()) expected += R"(,"params":)" + rows[i].params;
    EXPECT_EQ(withoutId(reqs[i]["text"]), expected + "}");
  }
}

// One row of a decoder table: the reply's "result" text, and either the
// failure's exact text or (when that is empty) the decoded value as JSON.
struct DecodeRow {
  const char* result;
  std::string what;
  nlohmann::json value = nullptr;
};

// Answers `call` with each row's result through `conn`; checks the value, or
// code -1 and the text.
template <typename F>
void checkDecodes(CannedConnector& conn, const std::vector<DecodeRow>& rows, F call) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.result);
    conn.reply = R"({"id":"1","jsonrpc":"2.0","result":)" + std::string(row.result) + "}";
    nlohmann::json got;
    Outcome o = outcomeOf([&] { got = nlohmann::json(call()); });
    EXPECT_EQ(o.what, row.what);
    if (row.what.empty()) {
      EXPECT_EQ(got, row.value);
    } else {
      EXPECT_EQ(o.code, -1);
    }
  }
}

}  // namespace zudiro_test
