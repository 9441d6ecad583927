#pragma once

// Shared pieces of the remote-API tests: failure capture, log capture, a
// canned in-memory connector, and a connection to the simulator.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/logging.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/api_impl.h"
#include "src/connector_asio/connector_asio.h"
#include "tests/support/sim_process.h"
#include "tests/support/without_id.h"

namespace zudiro_test {

// The code, text and transport code of the VornException that f throws
// (code 0 if none).
struct Outcome {
  int code = 0;
  std::string what;
  int transport = 0;
};

template <typename F>
Outcome outcomeOf(F&& f) {
  try {
    f();
  } catch (const kesh::common_interface::VornException& e) {
    return {e.code(), e.what(), e.transportCode()};
  }
  return {};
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

// A result as JSON for table rows: enums by number, chars as signed bytes
// (whatever the platform's char), vectors element by element.
template <typename T>
nlohmann::json plain(const T& v) {
  if constexpr (std::is_enum<T>::value) {
    return static_cast<long long>(v);
  } else if constexpr (std::is_same<T, char>::value) {
    return static_cast<int>(static_cast<signed char>(v));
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

// The "params" text of a row, written as a literal, a built string, or
// nullptr for none.
struct ParamsText {
  ParamsText(std::nullptr_t) {}
  ParamsText(const char* t) : text(t != nullptr ? t : "") {}
  ParamsText(std::string t) : text(std::move(t)) {}
  std::string text;
};

// The compact text of a request of `method` (id masked as by withoutId) with
// `params` as its exact "params" text, or without "params" when null or "".
inline std::string requestText(const std::string& method, const ParamsText& params = nullptr) {
  std::string text = R"({"id":"ID","jsonrpc":"2.0","method":")" + method + "\"";
  if (!params.text.empty()) text += ",\"params\":" + params.text;
  return text + "}";
}

// Checks one row of a result-decoder table: with `tail` empty the call
// succeeded and returned `expected`; otherwise it failed with code -1 and a
// text that starts with "<method>-" and ends with `tail`.
inline void expectDecoded(const Outcome& o, const nlohmann::json& got, const std::string& method,
                          const nlohmann::json& expected, const std::string& tail) {
  if (tail.empty()) {
    EXPECT_EQ(o.what, "");
    EXPECT_EQ(got, expected);
    return;
  }
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what.rfind(method + "-", 0), 0u) << o.what;
  EXPECT_TRUE(o.what.size() >= tail.size() &&
              o.what.compare(o.what.size() - tail.size(), tail.size(), tail) == 0)
      << o.what << "\n  should end with: " << tail;
}

// One row of an interface's wire table: the call, the bare method name, the
// exact compact "params" text (nullptr or "": the request has no "params"),
// what the simulator answers and what the call must return.
template <typename Api>
struct WireRow {
  std::function<nlohmann::json(Api&)> call;
  const char* method;
  ParamsText params;
  nlohmann::json result;
  nlohmann::json expected;
};

// Scripts each row's result once (rows of one method answer in row order),
// makes the calls in row order, and checks every returned value and every
// request's exact text (id masked). Unscripted names get the simulator's
// "Method not found", so a misspelt name fails its row.
template <typename Api>
void expectWireTable(SimProcess& sim, Api& api, const std::string& prefix,
                     const std::vector<WireRow<Api>>& rows) {
  for (const auto& row : rows) sim.script(prefix + row.method, {{{"result", row.result}}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    nlohmann::json got;
    Outcome o = outcomeOf([&] { got = row.call(api); });
    EXPECT_EQ(o.what, "");
    EXPECT_EQ(got, row.expected);
  }
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].method);
    EXPECT_EQ(withoutId(reqs[i]["text"]), requestText(prefix + rows[i].method, rows[i].params));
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
