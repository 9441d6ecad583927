// The call convention of every remote method: request text, reply rules,
// typed decoding, failure conversion, ids, names and object lifetime.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/force_control.h"
#include "common_interface/io_control.h"
#include "common_interface/json/json_text.h"
#include "common_interface/math.h"
#include "common_interface/motion_control.h"
#include "common_interface/register_control.h"
#include "common_interface/robot_algorithm.h"
#include "common_interface/robot_config.h"
#include "common_interface/robot_interface.h"
#include "common_interface/robot_manage.h"
#include "common_interface/robot_state.h"
#include "common_interface/runtime_machine.h"
#include "common_interface/serial.h"
#include "common_interface/socket.h"
#include "common_interface/sync_move.h"
#include "common_interface/trace.h"
#include "common_interface/type_def.h"
#include "common_interface/vorn_api.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/api_impl.h"
#include "jsonrpc_client/system_info1.h"
#include "src/connector_asio/connector_asio.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rpc_support.h"

namespace test_remote_call {

using kesh::common_interface::ResultWithCode;
using kesh::common_interface::SystemInfo;
using kesh::common_interface::VornException;
using kesh::jsonrpc_client::ApiImpl;
using kesh::jsonrpc_client::ClientPtr;
using kesh::jsonrpc_client::generateRequestId;
using kesh::jsonrpc_client::remoteCall;
using kesh::jsonrpc_client::SystemInfo1;
using kesh::vorn_sdk::ConnectorAsio;
using nlohmann::json;
using zudiro_test::CannedConnector;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::withoutId;

namespace {

// The canned tests choose what the connector does by setting conn->reply or conn->fail before a
// call, and read the requests it took from conn->sent. The members must stay in this order:
// initialisers run in declaration order, so client needs conn built first and block needs client.
class RemoteCallCanned : public ::testing::Test {
 protected:
  // Kept as a CannedConnector pointer, not as its base, so that tests can reach reply, fail and
  // sent after the client has taken its share.
  std::shared_ptr<CannedConnector> conn = std::make_shared<CannedConnector>();
  ClientPtr client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  ApiImpl block{client, "Test."};
};

using RemoteCallSim = zudiro_test::SimConnection;

}  // namespace

// Pins the exact bytes of a request. Keys come out in alphabetical order whatever order the caller
// lists them in, whole doubles keep a decimal point (1 in the pose becomes 1.0), and 1e20 becomes
// 1e+20. A call without parameters has no "params" key at all, rather than an empty object.
TEST_F(RemoteCallSim, RequestTextIsCompactAndSorted) {
  ApiImpl block(client, "rob1.MotionControl.");
  sim.setAction("rob1.MotionControl.getDof", {{"result", 6}});
  sim.setAction("rob1.MotionControl.moveLine", {{"result", 0}});
  EXPECT_EQ(remoteCall<int>(&block, "getDof"), 6);
  EXPECT_EQ(remoteCall<int>(&block, "moveLine",
                            {{"pose", std::vector<double>{1, 0.5, 0, 0, 0, 3.25}},
                             {"a", 1.2},
                             {"v", 0.25},
                             {"blend_radius", 0.0},
                             {"duration", 1e20}}),
            0);
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 2u);
  // The id differs from call to call, so withoutId puts the fixed text ID in its place before the
  // whole text is compared.
  EXPECT_EQ(withoutId(reqs[0]["text"]),
            R"({"id":"ID","jsonrpc":"2.0","method":"rob1.MotionControl.getDof"})");
  EXPECT_EQ(
      withoutId(reqs[1]["text"]),
      R"({"id":"ID","jsonrpc":"2.0","method":"rob1.MotionControl.moveLine","params":)"
      R"({"a":1.2,"blend_radius":0.0,"duration":1e+20,"pose":[1.0,0.5,0.0,0.0,0.0,3.25],"v":0.25}})");
}

// Each row feeds one raw reply through remoteCall and checks both the code and the text the caller
// sees. Errors at the JSON-RPC level keep their own code, while a result that arrives but cannot
// be decoded gives code -1.
TEST_F(RemoteCallCanned, ReplyRulesAndTypedResults) {
  struct Row {
    const char* reply;
    // The call is stored as a function because the result type is a template argument: the same
    // reply can be valid for one type and an error for another.
    std::function<void(ApiImpl&)> call;
    int code;
    std::string what;  // exact; a trailing '*' means "starts with"
  };
  auto asInt = [](ApiImpl& b) { remoteCall<int>(&b, "m"); };
  auto asBool = [](ApiImpl& b) { remoteCall<bool>(&b, "m"); };
  auto asDouble = [](ApiImpl& b) { remoteCall<double>(&b, "m"); };
  auto asRwc = [](ApiImpl& b) { remoteCall<ResultWithCode>(&b, "m"); };
  // JSON-RPC errors read "method-code: message", so a negative code gives two hyphens: "m" with -5
  // becomes "m--5: bad". Decoding failures read "method-text" without a code. The numeric rows sit
  // on the edge of int: -2147483648 is the lowest code passed through, and -2147483649 is refused.
  // -4294967296 has 32 zero low bits, so narrowing it before the check would turn it into 0.
  const std::vector<Row> rows = {
      {"not json", asInt, -32700,
       "m--32700: invalid JSON response from server: [json.exception.parse_error.101]*"},
      {"", asInt, -32700,
       "m--32700: invalid JSON response from server: [json.exception.parse_error.101]*"},
      {R"({"id":"1","error":{"code":5,"message":"x"}})", asInt, -32603,
       R"(m--32603: invalid error response: "code" (negative number) and "message" (string) are required)"},
      {R"({"id":"1","error":{"code":-5,"message":"bad","data":[1,"x"]}})", asInt, -5,
       R"(m--5: bad, data: [1,"x"])"},
      {R"({"id":"1","error":{"code":-5,"message":"bad","data":null}})", asInt, -5,
       "m--5: bad, data: null"},
      {R"({"id":"1","error":{"code":-32601,"message":"Method not found"}})", asInt, -32601,
       "m--32601: Method not found"},
      {R"({"id":"1","error":"boom"})", asInt, -32603, "m--32603: boom"},
      // A code counts only as a negative integer that fits int.
      {R"({"id":"1","error":{"code":-4294967296,"message":"x"}})", asInt, -32603,
       R"(m--32603: invalid error response: "code" (negative number) and "message" (string) are required)"},
      {R"({"id":"1","error":{"code":-2147483649,"message":"x"}})", asInt, -32603,
       R"(m--32603: invalid error response: "code" (negative number) and "message" (string) are required)"},
      {R"({"id":"1","error":{"code":2147483648,"message":"x"}})", asInt, -32603,
       R"(m--32603: invalid error response: "code" (negative number) and "message" (string) are required)"},
      {R"({"id":"1","error":{"code":-2147483648,"message":"x"}})", asInt, -2147483647 - 1,
       "m--2147483648: x"},
      {R"({"result":1})", asInt, -32603,
       R"(m--32603: invalid server response: neither "result" nor "error" fields found)"},
      {"5", asInt, -32603,
       R"(m--32603: invalid server response: neither "result" nor "error" fields found)"},
      {"[1]", asInt, -32603,
       R"(m--32603: invalid server response: neither "result" nor "error" fields found)"},
      {R"({"id":null,"result":1})", asInt, -1,
       "m-[json.exception.type_error.302] type must be number, but is null"},
      {R"({"id":"1","result":1e400})", asInt, -1, "m-[json.exception.out_of_range.406]*"},
      {R"({"id":"1","result":1})", asBool, -1,
       "m-[json.exception.type_error.302] type must be boolean, but is number"},
      {R"({"id":"1","result":true})", asDouble, -1,
       "m-[json.exception.type_error.302] type must be number, but is boolean"},
      {R"({"id":"1","result":"7"})", asInt, -1,
       "m-[json.exception.type_error.302] type must be number, but is string"},
      {R"({"id":"1","result":1e20})", asInt, -1, "m-number 1e+20 does not fit a 64-bit integer"},
      {R"({"id":"1","result":[]})", asRwc, -1,
       "m-[json.exception.out_of_range.401] array index 1 is out of range"},
      {R"({"id":"1","result":5})", asRwc, -1,
       "m-[json.exception.type_error.304] cannot use at() with number"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reply);
    // The reply has to be in place before the call, since the connector answers while remoteCall
    // is still running.
    conn->reply = row.reply;
    Outcome o = outcomeOf([&] { row.call(block); });
    EXPECT_EQ(o.code, row.code);
    if (!row.what.empty() && row.what.back() == '*') {
      // Searching backwards from position 0 can match at position 0 alone, so this is a "starts
      // with" test. The star is cut off first, and the rest of the library's message, which the
      // row leaves open, is not compared.
      EXPECT_EQ(o.what.rfind(row.what.substr(0, row.what.size() - 1), 0), 0u) << o.what;
    } else {
      EXPECT_EQ(o.what, row.what);
    }
  }
}

// Integer results are more lenient than bool and double ones: a JSON true is accepted as 1 here,
// while the table above shows that a double target refuses true and a bool target refuses 1.
TEST_F(RemoteCallCanned, IntegerTargetsTruncateAndWrapLikeIntegers) {
  // Wraps a bare result in a full reply. The id is always 7, which does not match the request's
  // id, and the call still succeeds with this connector; telling replies apart by id is tested
  // separately with ReplyToId.
  auto reply = [&](const char* result) {
    conn->reply = std::string(R"({"id":7,"result":)") + result + "}";
  };
  reply("true");
  EXPECT_EQ(remoteCall<int>(&block, "m"), 1);
  reply("7.9");
  EXPECT_EQ(remoteCall<int>(&block, "m"), 7);
  reply("-7.9");
  EXPECT_EQ(remoteCall<int>(&block, "m"), -7);
  // 4294967297 is 2^32 + 1, so the low 32 bits leave 1 and no error is raised.
  reply("4294967297");  // low 32 bits
  EXPECT_EQ(remoteCall<int>(&block, "m"), 1);
  // Elements of a vector follow the same integer rules one by one: 1.9 is cut to 1, -2 stays, and
  // true becomes 1.
  reply("[1.9,-2,true]");
  EXPECT_EQ(remoteCall<std::vector<int>>(&block, "m"), (std::vector<int>{1, -2, 1}));
  // A ResultWithCode is read by position: element 0 holds the values and element 1 the code.
  // Further elements are ignored, but a missing element 1 is an error, as the "[]" row in the
  // table above shows.
  reply("[[0.5,1],3,\"ignored\"]");
  EXPECT_EQ(remoteCall<ResultWithCode>(&block, "m"), ResultWithCode({0.5, 1.0}, 3));
  reply(R"({"a":[1,2]})");
  auto m = remoteCall<std::map<std::string, std::vector<double>>>(&block, "m");
  EXPECT_EQ(m.at("a"), (std::vector<double>{1, 2}));
}

TEST(DecodeInteger, NarrowAndUnsignedTargetsKeepTheLowBits) {
  using kesh::jsonrpc_client::decodeInteger;
  // Truncated toward zero first, then wrapped to the target width.
  EXPECT_EQ(decodeInteger<std::uint32_t>(json(-1.5)), 4294967295u);
  // The sum is 4294967303.5. Cutting the fraction gives 4294967303, and taking away 2^32 leaves 7.
  EXPECT_EQ(decodeInteger<std::uint32_t>(json(4294967296.0 + 7.5)), 7u);
  // 70000.5 is cut to 70000, and 70000 - 65536 = 4464.
  EXPECT_EQ(decodeInteger<std::int16_t>(json(70000.5)), 4464);
  // One below the lowest 16-bit value wraps round to the highest: -32769 + 65536 = 32767.
  EXPECT_EQ(decodeInteger<std::int16_t>(json(-32769)), 32767);
  // char is treated as a number, not as a one-letter text: 321 - 256 = 65, which is 0x41.
  EXPECT_EQ(decodeInteger<char>(json(321.0)), 0x41);
  EXPECT_EQ(decodeInteger<char>(json(true)), 1);
  // Outside 64 bits there are no low bits to keep, whatever the width.
  EXPECT_THROW(decodeInteger<std::int16_t>(json(-1e19)), std::out_of_range);
  // 1e20 lies above even the unsigned 64-bit maximum of about 1.8e19, so it throws instead of
  // giving some arbitrary low byte.
  EXPECT_THROW(decodeInteger<char>(json(1e20)), std::out_of_range);
}

// Whatever is thrown below remoteCall must come out as one kind of failure, with code -1 and the
// method's name in front, so that callers need a single way to handle it.
TEST_F(RemoteCallCanned, NonJsonRpcFailuresAreConvertedAndNothingIsRetried) {
  conn->fail = [] { throw VornException::transportFailure(-6, "RPC request timeout."); };
  Outcome o = outcomeOf([&] { remoteCall<int>(&block, "getDof"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getDof-RPC request timeout.");
  EXPECT_EQ(o.transport, -6);
  // The connector records the request even when it then fails, so a count of one shows that the
  // failed call was not sent again. Repeating a motion command after a timeout could run it twice.
  EXPECT_EQ(conn->sent.size(), 1u);

  // An int does not derive from std::exception, so a handler for that class alone would let it
  // escape. The expected text is compared exactly, spelling included.
  conn->fail = [] { throw 42; };
  o = outcomeOf([&] { remoteCall<int>(&block, "getDof"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getDof-Unkown exception");

  // Invalid UTF-8 is refused before anything is sent.
  conn->fail = nullptr;
  // The calls above left their requests in this list. Without clearing it, the check below that
  // nothing was sent would fail.
  conn->sent.clear();
  o = outcomeOf([&] { remoteCall<int>(&block, "setName", {{"name", std::string("\xff")}}); });
  EXPECT_EQ(o.code, -1);
  EXPECT_NE(o.what.find("invalid UTF-8 byte at index "), std::string::npos) << o.what;
  EXPECT_TRUE(conn->sent.empty());
}

// Every transport failure reaches the caller as code -1 with the method's
// name in front of the transport's text, and keeps the transport's code;
// nothing else carries one.
TEST_F(RemoteCallCanned, TransportFailuresKeepTheTransportCode) {
  // The loop variable is captured by value, so each stored function throws the code of its own
  // round. The same code must come back in the transport field while the general code stays -1.
  for (int code = -1; code >= -7; --code) {
    conn->fail = [code] { throw VornException::transportFailure(code, "transport text"); };
    const Outcome o = outcomeOf([&] { remoteCall<int>(&block, "getDof"); });
    EXPECT_EQ(o.code, -1) << code;
    EXPECT_EQ(o.what, "getDof-transport text") << code;
    EXPECT_EQ(o.transport, code);
  }
  // These rows reuse -6, which is also a transport code in the loop above, to show that the number
  // alone does not mark a transport failure. As a JSON-RPC error it becomes the general code; in a
  // plainly constructed VornException it is replaced by -1. In both cases the transport field
  // stays 0.
  const struct {
    const char* name;
    std::function<void()> fail;
    std::string reply;
    int code;
  } others[] = {
      {"JSON-RPC error", nullptr, R"({"id":1,"jsonrpc":"2.0","error":{"code":-6,"message":"m"}})",
       -6},
      {"undecodable result", nullptr, R"({"id":1,"jsonrpc":"2.0","result":"six"})", -1},
      {"other exception", [] { throw std::runtime_error("x"); }, "", -1},
      {"VornException not from the transport", [] { throw VornException(-6, "x"); }, "", -1},
  };
  for (const auto& other : others) {
    // Both fail and reply are set in every round, as a function left over from the previous row
    // would throw before the next reply is used. A null function means that the connector answers
    // normally.
    conn->fail = other.fail;
    conn->reply = other.reply;
    const Outcome o = outcomeOf([&] { remoteCall<int>(&block, "getDof"); });
    EXPECT_EQ(o.code, other.code) << other.name;
    EXPECT_EQ(o.transport, 0) << other.name;
  }
}

namespace {
// A parameter record whose JSON writer fails, as a record with a bad field may.
struct Unwritable {};
// The JSON library finds this overload through the type's own namespace when an Unwritable is
// turned into a json value, so the exception appears while the parameter list is being built,
// before there is any request text.
void to_json(json&, const Unwritable&) { throw std::length_error("record too large"); }
}  // namespace

TEST_F(RemoteCallCanned, BuildingTheParametersFailsLikeTheCall) {
  using kesh::jsonrpc_client::Params;
  // This reply would make the call succeed, so the failure checked below can come only from
  // building the parameters.
  conn->reply = R"({"id":1,"result":0})";
  Outcome o = outcomeOf([&] {
    // The parameters are passed as a function so that they are built inside remoteCall. Arguments
    // of the plain form are evaluated in the caller before remoteCall starts, so an exception
    // there would escape without the method's name or the usual code.
    remoteCall<int>(&block, "setRecord", [&] { return Params{{"record", Unwritable{}}}; });
  });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "setRecord-record too large");
  EXPECT_TRUE(conn->sent.empty());
  // The builder form sends what the plain form sends.
  EXPECT_EQ(remoteCall<int>(&block, "m", [] { return Params{{"b", 1}, {"a", 2.0}}; }), 0);
  // One request in total: the failed build above added nothing to the list, and the working
  // builder was sent once.
  ASSERT_EQ(conn->sent.size(), 1u);
  EXPECT_EQ(withoutId(conn->sent[0]),
            R"({"id":"ID","jsonrpc":"2.0","method":"Test.m","params":{"a":2.0,"b":1}})");
}

TEST_F(RemoteCallCanned, TuplesReadPositionallyInOrder) {
  using T3 = std::tuple<int, int, std::string>;
  struct Row {
    const char* result;
    std::string what;  // empty: decodes
  };
  // Elements are checked against their own type in order, with the integer rules for int, so 2.9
  // gives 2 and 1e20 is refused. A fourth element is ignored, while a missing one is an error at
  // its index: "[5]" fills position 0 and then fails at index 1. An object is refused outright,
  // since it has no positions.
  const Row rows[] = {
      {R"([1,2.9,"c",null])", ""},
      {"[5]", "m-[json.exception.out_of_range.401] array index 1 is out of range"},
      {R"([1,"x","c"])", "m-[json.exception.type_error.302] type must be number, but is string"},
      {R"({"a":1})", "m-[json.exception.type_error.302] type must be array, but is object"},
      {"[1,2,1e20]", "m-[json.exception.type_error.302] type must be string, but is number"},
      {R"([1e20,2,"c"])", "m-number 1e+20 does not fit a 64-bit integer"},
  };
  for (const Row& r : rows) {
    conn->reply = std::string(R"({"id":1,"result":)") + r.result + "}";
    // Declared outside the lambda so that the decoded value can be checked after outcomeOf
    // returns. It is assigned only when the call succeeds, so it is compared only for rows that
    // expect no error text.
    T3 got;
    Outcome o = outcomeOf([&] { got = remoteCall<T3>(&block, "m"); });
    EXPECT_EQ(o.what, r.what) << r.result;
    if (r.what.empty()) {
      EXPECT_EQ(got, T3(1, 2, "c"));
    } else {
      EXPECT_EQ(o.code, -1);
    }
  }
}

TEST(RequestId, FormatUniquenessAndThreads) {
  // Three groups of 8, 4 and 4 letters or digits with two hyphens make 18 characters, which is the
  // length the threads check below with the hyphens at positions 8 and 13.
  const std::regex form("[0-9a-zA-Z]{8}-[0-9a-zA-Z]{4}-[0-9a-zA-Z]{4}");
  std::string a = generateRequestId(), b = generateRequestId();
  EXPECT_TRUE(std::regex_match(a, form)) << a;
  EXPECT_NE(a, b);

  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  // Each thread writes to its own set, so the sets need no lock. The vector is sized before the
  // threads start, because growing it while they run would move the sets. The counter bad is the
  // one thing they all write to, and it is atomic.
  std::vector<std::set<std::string>> seen(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10000; ++i) {
        std::string id = generateRequestId();
        if (id.size() != 18 || id[8] != '-' || id[13] != '-') ++bad;
        seen[t].insert(id);
      }
    });
  }
  // The sets may be read and merged only after all threads have ended.
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad, 0);
  std::set<std::string> all;
  for (auto& s : seen) all.insert(s.begin(), s.end());
  // With 80000 ids there are about 3.2 billion pairs against roughly 4.8e28 possible values, so a
  // chance repeat is too rare to make this check fail now and then.
  EXPECT_EQ(all.size(), 80000u);  // 62^16 ids: a repeat means a shared, unguarded engine
}

TEST_F(RemoteCallSim, RemoteNamesUseTheRobotNameUnchangedOverOneConnection) {
  // The prefix is joined to the method name as it stands. An empty robot name leaves a leading
  // dot, and dots or spaces inside a name are neither escaped nor refused.
  ApiImpl empty(client, std::string("") + ".RobotState.");
  ApiImpl odd(client, std::string("a.b c") + ".RobotState.");
  ApiImpl second(client, std::string("rob2") + ".RobotState.");
  sim.setAction("*", {{"result", 1}});
  remoteCall<int>(&empty, "getJointPositions");
  remoteCall<int>(&odd, "getDof");
  remoteCall<int>(&second, "getDof");
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0]["method"], ".RobotState.getJointPositions");
  EXPECT_EQ(reqs[1]["method"], "a.b c.RobotState.getDof");
  EXPECT_EQ(reqs[2]["method"], "rob2.RobotState.getDof");
  // The three blocks have different prefixes but share one client, so their requests must arrive
  // over the same connection.
  EXPECT_EQ(reqs[0]["conn"], reqs[2]["conn"]);
}

TEST_F(RemoteCallSim, SystemInfoMethods) {
  auto info = std::make_shared<SystemInfo1>(client);
  sim.setAction("SystemInfo.getControlSoftwareVersionCode", {{"result", 1002003}});
  sim.setAction("SystemInfo.getControlSoftwareVersionHash", {{"result", "a1b2"}});
  sim.setAction("SystemInfo.getControlSoftwareBuildDate", {{"result", "2026-12-01"}});
  // Scripted replies are used up one per call, in this order, so the four getControlSystemTime
  // calls below must stay in step with them.
  sim.script("SystemInfo.getControlSystemTime", {{{"result", 18446744073709551615ull}},
                                                 {{"result", -1}},
                                                 {{"result", 2.9}},
                                                 {{"result", true}}});
  EXPECT_EQ(info->getInterfaceVersionCode(), 22003);
  EXPECT_EQ(info->getControlSoftwareVersionCode(), 1002003);
  EXPECT_EQ(info->getControlSoftwareVersionHash(), "a1b2");
  EXPECT_EQ(info->getControlSoftwareBuildDate(), "2026-12-01");
  EXPECT_EQ(info->getControlSystemTime(), 18446744073709551615ull);
  // The reply is -1, which wraps to 2^64 - 1, the same value that the reply before it carried
  // directly. The next reply, 2.9, is cut to 2.
  EXPECT_EQ(info->getControlSystemTime(), 18446744073709551615ull);
  EXPECT_EQ(info->getControlSystemTime(), 2u);
  // This method refuses true, although an int result accepts it as 1.
  Outcome o = outcomeOf([&] { info->getControlSystemTime(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(
      o.what,
      "getControlSystemTime-[json.exception.type_error.302] type must be number, but is boolean");
  // Checked over every recorded request: these methods belong to the controller and not to a
  // robot, so the name starts with "SystemInfo." without a robot name, and no "params" key is
  // sent.
  for (auto& r : sim.requests()) {
    EXPECT_FALSE(r["json"].contains("params")) << r["text"];
    EXPECT_EQ(r["json"]["method"].get<std::string>().rfind("SystemInfo.", 0), 0u);
  }
}

TEST(InterfaceLifetime, ObjectOutlivingItsClientFailsCleanly) {
  zudiro_test::SimProcess sim;
  // Declared outside the block so that it outlives the local conn and client. After the block, the
  // object itself is what keeps them alive.
  std::shared_ptr<SystemInfo> info;
  {
    // The owner: connects, hands out an object, logs out, disconnects, goes.
    auto conn = std::make_shared<ConnectorAsio>();
    auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
    ASSERT_EQ(conn->connect("127.0.0.1", sim.rpcPort()), 0);
    conn->login("u", "p");
    conn->setRequestTimeout(2000);
    info = std::make_shared<SystemInfo1>(client);
    EXPECT_EQ(info->getInterfaceVersionCode(), 22003);
    conn->logout();
    conn->disconnect();
  }
  // The call still reaches a living connector, which reports that it is not connected. If the
  // object held plain pointers instead of shares, this line would use freed memory.
  Outcome o = outcomeOf([&] { info->getInterfaceVersionCode(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getInterfaceVersionCode-RPC client has not connected");
  EXPECT_EQ(o.transport, -1);
  info.reset();  // frees block, client and connector (checked by the sanitizer build)
}

TEST(InterfaceLifetime, FacadeWithoutImplementationAndDestructionThroughFacade) {
  // A facade made on its own has nothing to forward to. Its methods must report this as an
  // ordinary failure, with the method's name in front, rather than follow a null pointer.
  SystemInfo bare;
  Outcome o = outcomeOf([&] { bare.getControlSystemTime(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getControlSystemTime-interface object has no implementation");

  auto conn = std::make_shared<CannedConnector>();
  auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  // Held through the facade type on purpose: deleting it has to reach the destructor of
  // SystemInfo1, or the block and its share of the client would leak.
  std::unique_ptr<SystemInfo> owned(new SystemInfo1(client));
  // A weak pointer watches the client without keeping it alive, so it shows exactly when the last
  // share is gone.
  std::weak_ptr<jsonrpccxx::JsonRpcClient> weak = client;
  client.reset();
  EXPECT_FALSE(weak.expired());  // the block holds a share
  owned.reset();                 // runs the implementation's destructor via the facade
  EXPECT_TRUE(weak.expired());
}

// Interface objects are made once, in place, and shared: a copy would carry
// a block pointer that its original frees.
template <typename T>
constexpr bool kNotCopyableOrMovable =
    !std::is_copy_constructible<T>::value && !std::is_copy_assignable<T>::value &&
    !std::is_move_constructible<T>::value && !std::is_move_assignable<T>::value;
namespace ci = kesh::common_interface;
// Checked at compile time, so making one of these types copyable or movable stops the build. A new
// interface type is covered only once it is added to this list.
static_assert(kNotCopyableOrMovable<ci::VornApi> && kNotCopyableOrMovable<ci::RobotInterface> &&
                  kNotCopyableOrMovable<ci::SystemInfo> && kNotCopyableOrMovable<ci::Math> &&
                  kNotCopyableOrMovable<ci::RuntimeMachine> &&
                  kNotCopyableOrMovable<ci::RegisterControl> && kNotCopyableOrMovable<ci::Serial> &&
                  kNotCopyableOrMovable<ci::Socket> && kNotCopyableOrMovable<ci::RobotConfig> &&
                  kNotCopyableOrMovable<ci::MotionControl> &&
                  kNotCopyableOrMovable<ci::ForceControl> && kNotCopyableOrMovable<ci::IoControl> &&
                  kNotCopyableOrMovable<ci::SyncMove> &&
                  kNotCopyableOrMovable<ci::RobotAlgorithm> &&
                  kNotCopyableOrMovable<ci::RobotManage> && kNotCopyableOrMovable<ci::RobotState> &&
                  kNotCopyableOrMovable<ci::Trace> && kNotCopyableOrMovable<SystemInfo1>,
              "facades and their implementations are neither copyable nor movable");

namespace {

// `depth` arrays inside each other.
std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Shared by the two depth tests. The text begins with the method's name, so both must call the
// method "m".
const char* const kTooDeep =
    "m--32700: invalid JSON response from server: nesting deeper than 512 levels";

}  // namespace

// Parsing 100000 nested arrays by recursion could use up the stack, so the depth has to be refused
// before the reply is parsed. The second reply is an error with code -5, yet the caller gets
// -32700, because its contents are not read.
TEST_F(RemoteCallSim, DeeplyNestedRepliesFailUnparsedAndTheConnectionStaysUsable) {
  ApiImpl block(client, "Test.");
  // No "id": the transport takes such a reply, so the JSON-RPC layer sees it.
  sim.script("Test.m", {{{"raw", R"({"jsonrpc":"2.0","result":)" + nestedArrays(100000) + "}"}},
                        {{"raw", R"({"error":{"code":-5,"data":)" + nestedArrays(100000) +
                                     R"(,"message":"m"},"jsonrpc":"2.0"})"}},
                        {{"result", 5}}});
  for (int i = 0; i < 2; ++i) {
    Outcome o = outcomeOf([&] { remoteCall<int>(&block, "m"); });
    EXPECT_EQ(o.code, -32700);
    EXPECT_EQ(o.what, kTooDeep);
  }
  // The third scripted reply is decoded normally, which shows that the two refused replies left
  // nothing unread on the connection.
  EXPECT_EQ(remoteCall<int>(&block, "m"), 5);
}

TEST_F(RemoteCallCanned, ReplyNestedToTheBoundStillDecodes) {
  // The reply object is the first level.
  conn->reply = R"({"id":"1","result":)" + nestedArrays(511) + "}";
  // Calls the client directly to get the raw JSON, since remoteCall would need a result type to
  // decode 511 nested arrays into. The reply object and the 511 arrays make 512 levels, exactly
  // the bound.
  json result = client->CallMethodNamed("1", "Test.m");
  size_t depth = 0;
  // Steps into the first element until it meets the empty innermost array. The level is counted
  // before the break so that this last array is included, and the break is needed because front()
  // must not be called on an empty array.
  for (const json* j = &result; j->is_array(); j = &j->front()) {
    ++depth;
    if (j->empty()) break;
  }
  EXPECT_EQ(depth, 511u);
  // In an error reply the arrays sit one level deeper, so the bound is reached with fewer: reply
  // object, error object and 510 arrays make 512. Code -5 shows that the error was really read.
  conn->reply = R"({"id":"1","error":{"code":-5,"message":"m","data":)" + nestedArrays(510) + "}}";
  EXPECT_EQ(outcomeOf([&] { remoteCall<int>(&block, "m"); }).code, -5);

  // One level more than allowed: 1 + 512 = 513. The error reply below passes the bound in the same
  // way, with 2 + 511 = 513.
  conn->reply = R"({"id":"1","result":)" + nestedArrays(512) + "}";
  EXPECT_EQ(outcomeOf([&] { remoteCall<int>(&block, "m"); }).what, kTooDeep);
  conn->reply = R"({"id":"1","error":{"code":-5,"message":"m","data":)" + nestedArrays(511) + "}}";
  EXPECT_EQ(outcomeOf([&] { remoteCall<int>(&block, "m"); }).what, kTooDeep);
  // Objects count like arrays.
  std::string objects;
  // 512 objects inside the reply object make 513 levels. The number 1 in the middle adds none.
  for (int i = 0; i < 512; ++i) objects += R"({"a":)";
  objects += "1" + std::string(512, '}');
  conn->reply = R"({"id":"1","result":)" + objects + "}";
  EXPECT_EQ(outcomeOf([&] { remoteCall<int>(&block, "m"); }).what, kTooDeep);
}

TEST_F(RemoteCallCanned, RequestTextIsTheCompactDumpOfTheRequestObject) {
  conn->reply = R"({"id":"1","result":0})";
  // Chosen to reach the awkward parts of the writer: quotes, backslashes, a control character,
  // letters outside ASCII in a value and in a key, a nested object with unsorted keys, negative
  // zero and an empty object.
  const kesh::jsonrpc_client::Params params{
      {"s", "quote \" backslash \\ \u00e9 \x01 tab\t"},
      {"o", json{{"z", 1}, {"a", json::array({1.5, nullptr, -0.0, 1e300})}}},
      {"e", json::object()},
      {"n", -7},
      {"\u00fcber", true}};
  remoteCall<int>(&block, "m", params);
  ASSERT_EQ(conn->sent.size(), 1u);
  // The sent text is parsed only to take its id. The comparison below is between raw texts, so
  // spacing, key order and number forms count too, which comparing parsed values would miss.
  const json sent = json::parse(conn->sent[0]);
  const json expected = {
      {"id", sent.at("id")}, {"jsonrpc", "2.0"}, {"method", "Test.m"}, {"params", json(params)}};
  EXPECT_EQ(conn->sent[0], expected.dump());
  // A text the JSON writer refuses fails the call like any other failure.
  EXPECT_EQ(outcomeOf([&] { remoteCall<int>(&block, "m", {{"bad", "\xff"}}); }).code, -1);
}

namespace {

using jsonrpccxx::named_parameter;
using kesh::vorn_sdk::NamedParams;

// The text dump() gives, or the text of the exception it throws.
template <typename F>
std::string textOrFailure(F&& f) {
  // Turning an exception into text lets a failure be compared like a result. Two writers then
  // agree only if both succeed with the same bytes or both fail with the same message.
  try {
    return f();
  } catch (const std::exception& e) {
    return std::string("throws ") + e.what();
  }
}

std::string writtenString(const std::string& s) {
  return textOrFailure([&] {
    // Starts with one character already in the string, so a writer that replaced the contents
    // instead of appending to them would give a different text after the first character is cut
    // off.
    std::string out = "x";
    kesh::vorn_sdk::appendJsonString(out, s.data(), s.size());
    return out.substr(1);
  });
}

std::string writtenNumber(double d) {
  char buffer[kesh::vorn_sdk::kMaxJsonNumber];
  // The string is built from just the part that writeJsonNumber reports as written, so the buffer
  // needs no closing zero.
  return std::string(buffer, kesh::vorn_sdk::writeJsonNumber(buffer, d));
}

}  // namespace

// The request writer's own numbers and strings are the bytes dump() writes.
TEST(JsonText, NumbersAndStringsAreWhatDumpWrites) {
  // Includes both zeros, values around the switch between plain and exponent form, the smallest
  // subnormal, the smallest normal and the largest double, and the values JSON cannot hold: the
  // library writes NaN and the infinities as null.
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.1,
                            0.4123,
                            3.1416,
                            -1.5708,
                            1e20,
                            1e21,
                            1e-5,
                            1e-4,
                            123456789012345678.0,
                            5e-324,
                            2.2250738585072014e-308,
                            1.7976931348623157e308,
                            1.0 / 3,
                            std::nan(""),
                            HUGE_VAL,
                            -HUGE_VAL};
  for (double d : doubles) EXPECT_EQ(writtenNumber(d), json(d).dump()) << d;
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 rng(57);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = rng();
    double d;
    // Copying random bits into a double reaches all exponents, subnormals and NaNs, which random
    // decimal values would hardly ever hit. The bits are printed on failure because a printed
    // double may not identify the value.
    std::memcpy(&d, &bits, sizeof d);
    ASSERT_EQ(writtenNumber(d), json(d).dump()) << bits;
    // Short decimals like those in real poses: a whole number from -1000000 to 999999 divided by
    // 10^0 to 10^8, for example 412300 / 10^6 = 0.4123. The remainder is made signed before the
    // subtraction, as unsigned arithmetic would wrap for anything below 1000000.
    const double decimal =
        static_cast<double>(static_cast<std::int64_t>(rng() % 2000000) - 1000000) /
        std::pow(10.0, static_cast<double>(rng() % 9));
    ASSERT_EQ(writtenNumber(decimal), json(decimal).dump()) << decimal;
  }
  for (std::int64_t v : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
                         std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}) {
    char buffer[kesh::vorn_sdk::kMaxJsonNumber];
    EXPECT_EQ(std::string(buffer, kesh::vorn_sdk::writeJsonNumber(buffer, v)), json(v).dump());
  }
  char buffer[kesh::vorn_sdk::kMaxJsonNumber];
  // Above the signed range, so it needs the unsigned form of the writer; read as signed, these
  // bits would come out as -1.
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(std::string(buffer, kesh::vorn_sdk::writeJsonNumber(buffer, top)), json(top).dump());

  // Covers strings with nothing to escape, control characters, valid sequences of two to four
  // bytes, and invalid ones, for which both writers must fail alike. The last needs its length of
  // 12 given, because the constructor would otherwise stop at the zero byte.
  const std::string strings[] = {"",
                                 "plain",
                                 "exactly8",
                                 "quote \" in the middle of a longer text",
                                 "back\\slash",
                                 "\n\t\r\b\f\x01\x1f",
                                 "del \x7f stays",
                                 "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80",
                                 "bad \xff byte",
                                 "cut \xc3",
                                 "overlong \xc0\x80",
                                 std::string("nul \0 inside", 12)};
  for (const std::string& s : strings) {
    EXPECT_EQ(writtenString(s), textOrFailure([&] { return json(s).dump(); })) << s;
  }
  std::string joined;
  // The form with two pieces writes them as one JSON string, escaped together inside a single pair
  // of quotes. Both lengths count raw bytes: the prefix with its two quotes is 8, and so is
  // "moveLine".
  kesh::vorn_sdk::appendJsonString(joined, "rob \"1\".", 8, "moveLine", 8);
  EXPECT_EQ(joined, json("rob \"1\".moveLine").dump());
}

namespace {
struct Recordish {
  int n;
};
// The keys are listed out of order, but the JSON object sorts them: Recordish{3} is written as
// {"a":[1,2],"z":3}.
void to_json(json& j, const Recordish& r) { j = json{{"z", r.n}, {"a", {1, 2}}}; }
}  // namespace

// Named parameters give the text the parameter map of the JSON-RPC library
// gives: sorted, the first of a repeated name kept, every value type written
// as the JSON library writes it.
TEST(NamedParams, WriteWhatTheParameterMapDumps) {
  // Both forms from the same list.
#define EXPECT_SAME_PARAMS(...)                                            \
  do {                                                                     \
    const named_parameter map{__VA_ARGS__};                                \
    const NamedParams params{__VA_ARGS__};                                 \
    EXPECT_EQ(params.size(), map.size());                                  \
    EXPECT_EQ(textOrFailure([&] { return "{" + params.members() + "}"; }), \
              textOrFailure([&] { return json(map).dump(); }));            \
  } while (false)

  const std::vector<double> pose{0.4123, -0.1271, 0.3305, 3.1416, 0.0012, -1.5708};
  EXPECT_SAME_PARAMS({"pose", pose}, {"a", 1.2}, {"v", 0.25}, {"blend_radius", 0.0},
                     {"duration", 0.0});
  // Four entries leave two members, {"a":2,"b":1}. The size check in the macro therefore also
  // requires that dropped repeats are not counted.
  EXPECT_SAME_PARAMS({"b", 1}, {"a", 2}, {"b", 3}, {"a", 4});  // the first stays
  // A float is widened to double before it is written, so 0.1f appears with the digits of its
  // double value, 0.10000000149011612, and not as 0.1.
  EXPECT_SAME_PARAMS({"u", 4294967295u}, {"l", std::numeric_limits<long long>::min()},
                     {"s", short{-3}}, {"t", true}, {"f", false}, {"x", 0.1f});
  // The character types are written as numbers, as the library does: 'x' gives 120, and the other
  // two give -1 and 255.
  EXPECT_SAME_PARAMS({"c", 'x'}, {"sc", static_cast<signed char>(-1)},
                     {"uc", static_cast<std::uint8_t>(255)}, {"n", nullptr});
  EXPECT_SAME_PARAMS({"lit", "text"}, {"str", std::string("quote \" and \n")},
                     {"utf", std::string("caf\xc3\xa9")});
  // vector<bool> hands out proxy objects instead of real bools, so it needs its own check. Empty
  // vectors must stay as [] both inside another vector and on their own.
  EXPECT_SAME_PARAMS({"vi", std::vector<int>{1, -2}}, {"vs", std::vector<std::string>{"a", "\""}},
                     {"vv", std::vector<std::vector<double>>{{1.0}, {}, {2.5, -0.0}}},
                     {"vb", std::vector<bool>{true, false}}, {"empty", std::vector<double>{}});
  EXPECT_SAME_PARAMS({"j", json{{"z", 1}, {"a", json::array({1.5, nullptr})}}},
                     {"rec", Recordish{3}}, {"arr", std::array<double, 2>{1, 2}},
                     {"map", std::map<std::string, std::vector<double>>{{"k", {1}}}});
  // Names are escaped like values, and an empty name is allowed. It sorts before all the others.
  EXPECT_SAME_PARAMS({std::string("named"), 1}, {"q\"uote", 2}, {"\u00fcber", 3}, {"", 4});
  EXPECT_SAME_PARAMS(kesh::common_interface::namedParameter(
                         kesh::common_interface::StandardOutputRunState::AtHome),
                     {"index", 2});
  // More members than fit in place.
  EXPECT_SAME_PARAMS({"k17", 17}, {"k03", 3}, {"k11", 11}, {"k00", 0}, {"k19", 19}, {"k05", 5},
                     {"k08", 8}, {"k13", 13}, {"k01", 1}, {"k15", 15}, {"k09", 9}, {"k02", 2},
                     {"k18", 18}, {"k04", 4}, {"k16", 16}, {"k06", 6}, {"k12", 12}, {"k07", 7},
                     {"k14", 14}, {"k10", 10}, {"k03", 33});
  // A text the writer refuses fails when the request is written, with the
  // writer's own error.
  EXPECT_SAME_PARAMS({"b", std::string("\xff")}, {"a", 1});
  // Both values are refused, but with different messages. Members are written in sorted order, so
  // the error must be the one for "a", although "b" comes first in the list.
  EXPECT_SAME_PARAMS({"b", std::string("\xff")}, {"a", json(std::string("\xc3"))});
#undef EXPECT_SAME_PARAMS
  EXPECT_TRUE(NamedParams{}.empty());
  EXPECT_EQ(json(NamedParams{{"b", 1}, {"a", pose}}), json({{"a", pose}, {"b", 1}}));
}

// A call made on the calling thread while another call is in progress (here
// by the log handler of the outer call's connection, at its "Read more ..."
// record) has buffers of its own: both calls get their own replies.
TEST(CallBuffers, ACallInsideACallKeepsItsOwnBuffers) {
  // Makes a server function that copies the id out of each request, so that the connector takes
  // the reply as its own.
  const auto echo = [](const std::string& result) {
    return [result](const std::string& payload) {
      return zudiro_test::typeOneFrame(
          json{{"id", json::parse(payload)["id"]}, {"jsonrpc", "2.0"}, {"result", result}}.dump());
    };
  };
  const std::string long_result(3000, 'o');  // several reads of 1024 bytes
  zudiro_test::LoopbackPeer outer_peer({zudiro_test::LoopbackPeer::serve(echo(long_result))});
  zudiro_test::LoopbackPeer inner_peer({zudiro_test::LoopbackPeer::serve(echo("inner"))});
  auto outer_conn = std::make_shared<ConnectorAsio>();
  auto inner_conn = std::make_shared<ConnectorAsio>();
  for (auto& [conn, port] : {std::make_pair(outer_conn, outer_peer.port()),
                             std::make_pair(inner_conn, inner_peer.port())}) {
    ASSERT_EQ(conn->connect("127.0.0.1", port), 0);
    conn->login("", "");
    conn->setRequestTimeout(2000);
  }
  ApiImpl inner(std::make_shared<jsonrpccxx::JsonRpcClient>(inner_conn, jsonrpccxx::version::v2),
                "Inner.");
  ApiImpl outer(std::make_shared<jsonrpccxx::JsonRpcClient>(outer_conn, jsonrpccxx::version::v2),
                "Outer.");
  std::string inner_result;
  // Runs on the calling thread while the outer reply is half read. The check for an empty result
  // keeps it to one inner call, although several such records may appear. The inner call uses a
  // separate connection, so its own log records do not come back to this handler.
  outer_conn->setLogHandler([&](int, const char*, int, const std::string& text) {
    if (text == "Read more ..." && inner_result.empty())
      inner_result = remoteCall<std::string>(&inner, "get");
  });
  // If both calls used the same buffer, the inner reply would have overwritten the part of the
  // outer one already read, and the long text would come back damaged.
  EXPECT_EQ(remoteCall<std::string>(&outer, "get"), long_result);
  EXPECT_EQ(inner_result, "inner");
  // And the thread's buffers serve the next call as before.
  EXPECT_EQ(remoteCall<std::string>(&inner, "get"), "inner");
}

// The client tells its reply from another request's by the id, as JSON
// values; what it cannot read as another id it takes (and reports).
TEST(ReplyToId, TakesItsOwnReplyAndRefusesAnotherRequests) {
  struct Case {
    const char* id;
    std::string reply;
    bool accepted;
  };
  const Case cases[] = {
      {"r2", R"({"id":"r2","jsonrpc":"2.0","result":1})", true},
      {"r2", R"({"result":[1,{"id":"r1"}], "id" : "r2"})", true},
      {"r2", R"({"id":"r\u0032","result":1})", true},  // the same string, escaped
      {"r2", R"({"id":"r1","jsonrpc":"2.0","result":1})", false},
      {"r2", R"({"id":2,"result":1})", false},
      {"r2", R"({"id":"r1","id":"r2","result":1})", false},  // the first id counts
      {"r2", R"({"result":1})", true},                       // no id
      {"r2", R"({"id":null,"result":1})", true},
      {"r2", R"({"id":["r1"],"result":1})", true},
      {"r2", R"({"id":"r1","result":)", true},  // not JSON: the client reports it
      {"r2", "[1,2]", true},
      {"a\"b", R"({"id":"a\"b","result":1})", true},
      {"a\\nb", R"({"id":"a\nb","result":1})", false},  // an escape is not its text
      {"caf\xc3\xa9", "{\"id\":\"caf\xc3\xa9\",\"result\":1}", true},
  };
  for (const Case& c : cases) {
    jsonrpccxx::ReplyToId own(c.id);
    EXPECT_EQ(own.accepts(c.reply.data(), c.reply.size()), c.accepted) << c.id << " " << c.reply;
  }
}

// A late reply of a timed-out call is not the next call's result.
TEST_F(RemoteCallSim, ALateReplyIsNotTheNextCallsResult) {
  ApiImpl block(client, "Test.");
  // Short, so that the first call, which gets no reply, times out quickly. It is raised again
  // before the second call, whose reply arrives in pieces of 8 bytes with pauses between them.
  conn->setRequestTimeout(100);
  // The own reply follows in pieces, so the late one is read alone first.
  sim.script("Test.m",
             {{{"no_reply", true}, {"result", "first"}},
              {{"result", "second"}, {"late_first", true}, {"chunk", 8}, {"chunk_pause_ms", 5}}});
  const Outcome late = outcomeOf([&] { remoteCall<std::string>(&block, "m"); });
  EXPECT_EQ(late.code, -1);
  // The transport code -6 confirms that the first call ended by timeout, so its reply really is
  // still outstanding when the next call starts.
  EXPECT_EQ(late.transport, -6);
  conn->setRequestTimeout(2000);
  EXPECT_EQ(remoteCall<std::string>(&block, "m"), "second");
}

// After a large reply the thread's buffers do not keep its memory.
TEST_F(RemoteCallCanned, BuffersLetALargeReplyGo) {
  // 2 << 20 is 2097152 bytes.
  const std::string big(2u << 20, 'r');
  conn->reply = R"({"id":"1","result":")" + big + "\"}";
  EXPECT_EQ(remoteCall<std::string>(&block, "m"), big);
  // Taken after the call has returned, when the thread's buffers are free again; during a call, a
  // second user on the same thread is given other buffers.
  jsonrpccxx::CallBuffers::Lease lease;
  // Checks capacity and not size, because clearing a string normally keeps its memory. The decoded
  // result must be let go as well, since it held a second copy of the text.
  EXPECT_LE((*lease).reply.capacity(), kesh::vorn_sdk::kKeptReadBytes);
  EXPECT_TRUE((*lease).result.is_null());
}

#undef EXPECT_SAME_PARAMS

}  // namespace test_remote_call
