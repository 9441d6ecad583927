// The trace interface against the controller simulator: the wire text of
// every method, level names, unsigned counts and the message-list reader.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/trace.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/trace1.h"
#include "tests/support/rpc_support.h"

namespace test_trace {

using kesh::common_interface::ERROR;
using kesh::common_interface::INFO;
using kesh::common_interface::RobotMsg;
using kesh::common_interface::Trace;
using kesh::common_interface::TraceLevel;
using kesh::common_interface::WARNING;
using kesh::jsonrpc_client::Trace1;
using nlohmann::json;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::requestText;
using zudiro_test::withoutId;

namespace {

// Calls go through the base Trace interface while Trace1 does the work, so these tests cover the
// interface's forwarding and the client's JSON together.
class TraceSim : public zudiro_test::SimConnection {
 protected:
  // The base fixture is constructed before this initializer runs, so client is ready to be passed
  // on. "rob1" becomes the prefix of the wire method names, as in "rob1.Trace.popup".
  std::shared_ptr<Trace> trace = std::make_shared<Trace1>(client, "rob1");
};

}  // namespace

TEST_F(TraceSim, EveryMethodSendsItsWireText) {
  // Each method gets a different result, so a return value of 2 can only have come from the popup
  // reply.
  sim.setAction("rob1.Trace.textmsg", {{"result", 1}});
  sim.setAction("rob1.Trace.popup", {{"result", 2}});
  sim.setAction("rob1.Trace.alarm", {{"result", 3}});
  sim.setAction("rob1.Trace.peek", {{"result", json::array()}});
  // 2^63 + 5 is 9223372036854775813, above the signed 64-bit maximum; a signed conversion on the
  // way out would print a negative last_time.
  const std::uint64_t big = (std::uint64_t{1} << 63) + 5;

  EXPECT_EQ(trace->textmsg("hello"), 1);
  EXPECT_EQ(trace->popup(WARNING, "T", "", 1), 2);
  EXPECT_EQ(trace->alarm(ERROR, 1234, {"a", "b"}), 3);
  EXPECT_TRUE(trace->peek(0, big).empty());
  // Levels outside the table go out as "FATAL"; empty lists as [].
  EXPECT_EQ(trace->popup(static_cast<TraceLevel>(9), "", "m", 0), 2);
  EXPECT_EQ(trace->alarm(static_cast<TraceLevel>(9), -1, {}), 3);

  // Entries follow the order of the calls above, since the comparison is by position. Keys inside
  // params are alphabetical because nlohmann::json sorts object keys, whatever order the client
  // sets them in.
  const std::vector<std::string> expected = {
      requestText("rob1.Trace.textmsg", R"({"msg":"hello"})"),
      requestText("rob1.Trace.popup", R"({"level":"WARNING","mode":1,"msg":"","title":"T"})"),
      requestText("rob1.Trace.alarm", R"({"args":["a","b"],"code":1234,"level":"ERROR"})"),
      requestText("rob1.Trace.peek", R"({"last_time":9223372036854775813,"num":0})"),
      requestText("rob1.Trace.popup", R"({"level":"FATAL","mode":0,"msg":"m","title":""})"),
      requestText("rob1.Trace.alarm", R"({"args":[],"code":-1,"level":"FATAL"})"),
  };
  auto reqs = sim.requests();
  // A fatal assertion, because the loop below indexes reqs by the size of expected.
  ASSERT_EQ(reqs.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(withoutId(reqs[i]["text"]), expected[i]);
}

TEST_F(TraceSim, PeekReadsTheMessageList) {
  // The timestamp is 2^64 - 1, the largest unsigned 64-bit value, so reading it through a signed
  // type or a double would not give it back intact.
  const json good = {{"level", "INFO"},
                     {"timestamp", 18446744073709551615ull},
                     {"code", 42},
                     {"source", "joint3"},
                     {"args", {"x", "1"}}};
  json noSource = good;
  noSource.erase("source");
  // One reply for each of the four peek calls below, in order: a valid list, a list whose second
  // element lacks source, a bare object and an empty list.
  sim.script("rob1.Trace.peek", {{{"result", {good, good}}},
                                 {{"result", {good, noSource}}},
                                 {{"result", good}},
                                 {{"result", json::array()}}});

  std::vector<RobotMsg> msgs = trace->peek(2, 0);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[1].level, INFO);
  EXPECT_EQ(msgs[1].timestamp, 18446744073709551615ull);
  EXPECT_EQ(msgs[1].code, 42);
  EXPECT_EQ(msgs[1].source, "joint3");
  EXPECT_EQ(msgs[1].args, (std::vector<std::string>{"x", "1"}));

  // A bad element fails the whole call: no partial list.
  msgs.clear();
  // msgs is emptied first so that the later check proves something: the exception leaves peek
  // before the assignment, even though the first element was valid.
  Outcome o = outcomeOf([&] { msgs = trace->peek(2, 0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "peek-[json.exception.out_of_range.403] key 'source' not found");
  EXPECT_TRUE(msgs.empty());
  // A single message object is not accepted as a one-element list.
  o = outcomeOf([&] { trace->peek(1, 0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "peek-[json.exception.type_error.302] type must be array, but is object");
  EXPECT_TRUE(trace->peek(1, 0).empty());
}

TEST_F(TraceSim, FailuresCarryTheBareMethodName) {
  // An error reply keeps its own code, and the text is method, dash, code, colon, message. The
  // double dash in "alarm--32000" is the separator followed by the minus sign.
  sim.script("rob1.Trace.alarm", {{{"error", {{"code", -32000}, {"message", "busy"}}}}});
  // A null result is a successful reply that cannot convert to a number, so it is reported with
  // code -1 and the JSON library's text.
  sim.script("rob1.Trace.textmsg", {{{"result", nullptr}}});
  Outcome o = outcomeOf([&] { trace->alarm(INFO, 1, {}); });
  EXPECT_EQ(o.code, -32000);
  EXPECT_EQ(o.what, "alarm--32000: busy");
  o = outcomeOf([&] { trace->textmsg("x"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "textmsg-[json.exception.type_error.302] type must be number, but is null");

  // A plain Trace can be constructed, but calling it throws in the same method-prefixed form with
  // code -1.
  Trace bare;
  o = outcomeOf([&] { bare.peek(1, 2); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "peek-interface object has no implementation");
}

}  // namespace test_trace
