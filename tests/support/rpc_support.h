#pragma once

// Shared pieces of the remote-API tests: failure capture, log capture, a
// canned in-memory connector, and a connection to the simulator.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <type_traits>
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

// The request text, as withoutId gives it, of a call of `method` (the full
// remote name) with the compact parameter text `params` ("": no "params").
inline std::string requestText(const std::string& method, const std::string& params = "") {
  return R"({"id":"ID","jsonrpc":"2.0","method":")" + method + "\"" +
         (params.empty() ? "" : ",\"params\":" + params) + "}";
}

// A result as JSON, enums by number, so table rows compare values, not names.
template <typename T>
nlohmann::json plain(const T& v) {
  if constexpr (std::is_enum<T>::value) {
    return static_cast<long long>(v);
  } else {
    return v;
  }
}
template <typename T>
nlohmann::json plain(const std::vector<T>& v) {
  nlohmann::json a = nlohmann::json::array();
  for (const auto& e : v) a.push_back(plain(e));
  return a;
}

// One row of an interface's wire table: the call (its result as plain JSON),
// the bare method name, the exact compact "params" text ("" for none), what
// the controller answers and what the call must return.
template <typename Obj>
struct WireRow {
  std::function<nlohmann::json(Obj&)> call;
  const char* method;
  const char* params;
  nlohmann::json result;
  nlohmann::json expected;
};

// Answers each row's remote name (prefix + method) with its result and
// nothing else (a misspelt name gets "Method not found"), makes every call in
// order, then checks each returned value and each exact request text.
template <typename Obj>
void checkWireTable(SimProcess& sim, Obj& obj, const std::string& prefix,
                    const std::vector<WireRow<Obj>>& rows) {
  for (const auto& row : rows) sim.setAction(prefix + row.method, {{"result", row.result}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    nlohmann::json got;
    Outcome o = outcomeOf([&] { got = row.call(obj); });
    EXPECT_EQ(o.what, "");
    EXPECT_EQ(got, row.expected);
  }
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(withoutId(reqs[i]["text"]), requestText(prefix + rows[i].method, rows[i].params));
  }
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

}  // namespace zudiro_test
