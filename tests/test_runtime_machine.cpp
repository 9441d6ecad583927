// The runtime-machine interface against the controller simulator: the exact
// request of every method, its typed result, the positional tuple and status
// decoders, and failures.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/runtime_machine.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/runtime_machine1.h"
#include "tests/support/rpc_support.h"

namespace test_runtime_machine {

using kesh::common_interface::RuntimeMachine;
using kesh::common_interface::RuntimeState;
using kesh::jsonrpc_client::RuntimeMachine1;
using nlohmann::json;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::withoutId;

namespace {

// The base part is constructed before this class's members, so client is ready when rm is
// initialised. gtest builds a new fixture object for each test, so each test starts with its own
// rm.
class RuntimeSim : public zudiro_test::SimConnection {
 protected:
  // Held by the interface type, so the tests call through RuntimeMachine while RuntimeMachine1
  // does the work.
  std::shared_ptr<RuntimeMachine> rm = std::make_shared<RuntimeMachine1>(client);
};

// A result as JSON, enums by number and tuples as arrays, so rows compare
// values.
template <typename T>
json plain(const T& v) {
  // Only the branch that fits T is compiled. A scoped enum has no implicit conversion to a number,
  // hence the cast; in the other branch the return statement itself converts v to json.
  if constexpr (std::is_enum<T>::value) {
    return static_cast<long long>(v);
  } else {
    return v;
  }
}

// The lambda captures nothing and runs the call only when it is invoked with a machine, so a table
// can be built first and run later. Commas inside the call's own parentheses do not split the
// macro argument. The method must return a value, since the result goes through plain.
#define CALL(expr) [](RuntimeMachine& r) { return plain(r.expr); }

// Stands in place of a parameter text in the rows whose method takes no argument.
const char* const kNoParams = nullptr;

}  // namespace

// A row holds the call, the bare method name, the parameters expected on the wire, the result the
// simulator answers with, and the value the call must then return. The last two differ where a
// result is decoded: getStatus is answered "Aborting" and must return 7. Parameter keys stand in
// alphabetical order, not argument order, because nlohmann::json sorts object keys. Integer
// arguments to a double parameter appear as doubles: triggBegin(1, 2) sends 1.0 and 2.0.
TEST_F(RuntimeSim, EveryMethodSendsItsExactRequest) {
  // Serves as both answer and expected value: the array is decoded to a tuple, and plain turns
  // that back into the same array.
  const json ctx = {5, 17, "move"};
  const std::vector<zudiro_test::WireRow<RuntimeMachine>> rows = {
      {CALL(newTask(true)), "newTask", R"({"daemon":true})", 3, 3},
      {CALL(deleteTask(-3)), "deleteTask", R"({"tid":-3})", 0, 0},
      {CALL(detachTask(4)), "detachTask", R"({"tid":4})", 0, 0},
      {CALL(isTaskAlive(4)), "isTaskAlive", R"({"tid":4})", true, true},
      {CALL(nop()), "nop", kNoParams, 0, 0},
      {CALL(setPlanContext(1, 10, "")), "setPlanContext", R"({"comment":"","lineno":10,"tid":1})",
       0, 0},
      {CALL(gotoLine(-1)), "gotoLine", R"({"lineno":-1})", 2, 2},
      {CALL(getAdvancePlanContext(3)), "getAdvancePlanContext", R"({"tid":3})", ctx, ctx},
      {CALL(getAdvancePtr(2)), "getAdvancePtr", R"({"tid":2})", 40, 40},
      {CALL(getMainPtr(2)), "getMainPtr", R"({"tid":2})", 41, 41},
      {CALL(getPlanContext(2)), "getPlanContext", R"({"tid":2})", ctx, ctx},
      {CALL(getExecutionStatus()),
       "getExecutionStatus",
       kNoParams,
       {"main", "line 3"},
       {"main", "line 3"}},
      {CALL(loadProgram("p.script")), "loadProgram", R"({"program":"p.script"})", 0, 0},
      {CALL(runProgram()), "runProgram", kNoParams, 0, 0},
      {CALL(start()), "start", kNoParams, 0, 0},
      {CALL(stop()), "stop", kNoParams, 0, 0},
      {CALL(abort()), "abort", kNoParams, 0, 0},
      {CALL(pause()), "pause", kNoParams, 0, 0},
      {CALL(step()), "step", kNoParams, 0, 0},
      {CALL(setResumeWait(false)), "setResumeWait", R"({"wait":false})", 0, 0},
      {CALL(resume()), "resume", kNoParams, 0, 0},
      {CALL(getStatus()), "getStatus", kNoParams, "Aborting", 7},
      {CALL(setBreakPoint(12)), "setBreakPoint", R"({"lineno":12})", 0, 0},
      {CALL(removeBreakPoint(12)), "removeBreakPoint", R"({"lineno":12})", 0, 0},
      {CALL(clearBreakPoints()), "clearBreakPoints", kNoParams, 0, 0},
      {CALL(timerStart("t")), "timerStart", R"({"name":"t"})", 0, 0},
      {CALL(timerStop("t")), "timerStop", R"({"name":"t"})", 0, 0},
      {CALL(timerReset("")), "timerReset", R"({"name":""})", 0, 0},
      {CALL(timerDelete("t")), "timerDelete", R"({"name":"t"})", 0, 0},
      {CALL(getTimer("t")), "getTimer", R"({"name":"t"})", 1.25, 1.25},
      {CALL(triggBegin(1, 2)), "triggBegin", R"({"delay":2.0,"distance":1.0})", 0, 0},
      {CALL(triggEnd()), "triggEnd", kNoParams, 0, 0},
      {CALL(triggInterrupt(0.125, -0.5)), "triggInterrupt", R"({"delay":-0.5,"distance":0.125})", 0,
       0},
      {CALL(getTriggInterrupts()), "getTriggInterrupts", kNoParams, {1, 2}, {1, 2}},
  };
  // Guards against a row being lost unnoticed. Adding or removing a row means changing this number
  // too.
  ASSERT_EQ(rows.size(), 34u);
  // The rows name methods without their interface; the prefix completes the name used on the wire,
  // as in "RuntimeMachine.getStatus".
  zudiro_test::expectWireTable(sim, *rm, "RuntimeMachine.", rows);
}

// Names match exactly and with case. An unknown name, a number, null or an array all read as
// Running instead of throwing, so a caller cannot tell such an answer from a real Running state.
TEST_F(RuntimeSim, StatusReadsByNameAndNeverFailsOnTheValue) {
  struct Row {
    json result;
    RuntimeState expected;
  };
  // The inner braces in {"Paused"} make a one-element JSON array, not a string, so that row shows
  // that a known name inside an array is not looked up.
  const std::vector<Row> rows = {
      {"Paused", RuntimeState::Paused},
      {"Stopped", RuntimeState::Stopped},
      {"Retracting", RuntimeState::Retracting},
      {"Stepping", RuntimeState::Running},
      {4, RuntimeState::Running},
      {nullptr, RuntimeState::Running},
      {{"Paused"}, RuntimeState::Running},
      {"paused", RuntimeState::Running},
  };
  for (const auto& row : rows) {
    // The rows share the same assertion line, so the trace is what tells which answer failed.
    SCOPED_TRACE(row.result.dump());
    // The outer list holds one entry per expected call, and the entry is an object with either
    // "result" or "error".
    sim.script("RuntimeMachine.getStatus", {{{"result", row.result}}});
    EXPECT_EQ(rm->getStatus(), row.expected);
  }
  // A JSON-RPC error still fails it.
  sim.script("RuntimeMachine.getStatus",
             {{{"error", {{"code", -32000}, {"message", "runtime busy"}}}}});
  Outcome o = outcomeOf([&] { rm->getStatus(); });
  EXPECT_EQ(o.code, -32000);
  // The first dash separates the method name from the code and the second is the minus sign of
  // -32000.
  EXPECT_EQ(o.what, "getStatus--32000: runtime busy");
}

// One answer is read by three methods: two want (int, int, string), one wants (string, string).
// Elements are read from position 0 and the first bad one ends the decoding, so [5] lacks index 1
// as a context but is already a type error at index 0 as an execution status.
TEST_F(RuntimeSim, TuplesReadByPositionOrFailWhole) {
  using Ctx = std::tuple<int, int, std::string>;
  using Exec = std::tuple<std::string, std::string>;
  const std::string type = "[json.exception.type_error.302] type must be ";
  const std::string range = "[json.exception.out_of_range.401] array index ";
  struct Row {
    json result;
    std::string ctxError;  // getPlanContext/getAdvancePlanContext; empty: decodes
    Ctx ctx;
    std::string execError;  // getExecutionStatus; empty: decodes
    Exec exec;
  };
  // Elements beyond the tuple's size are ignored, as in [7.9,-7.9,"x","extra",1], which gives (7,
  // -7, "x"). The row written {{"a", 1}} is the object {"a":1}, because nlohmann::json reads a
  // list of string-first pairs as an object. The empty array needs json::array(), since empty
  // braces would make null.
  const std::vector<Row> rows = {
      {{5, 17, "s"}, "", Ctx(5, 17, "s"), type + "string, but is number", {}},
      {{"a", "b"}, type + "number, but is string", {}, "", Exec("a", "b")},
      {{7.9, -7.9, "x", "extra", 1}, "", Ctx(7, -7, "x"), type + "string, but is number", {}},
      {{"a", "b", 3}, type + "number, but is string", {}, "", Exec("a", "b")},
      {{5}, range + "1 is out of range", {}, type + "string, but is number", {}},
      {{"a"}, type + "number, but is string", {}, range + "1 is out of range", {}},
      {{5, 17}, range + "2 is out of range", {}, type + "string, but is number", {}},
      {json::array(), range + "0 is out of range", {}, range + "0 is out of range", {}},
      {{5, 17, 3}, type + "string, but is number", {}, type + "string, but is number", {}},
      {{true, false, "s"}, "", Ctx(1, 0, "s"), type + "string, but is boolean", {}},
      {{1e20, 1, "s"},
       "number 1e+20 does not fit a 64-bit integer",
       {},
       type + "string, but is number",
       {}},
      {"ab", type + "array, but is string", {}, type + "array, but is string", {}},
      {nullptr, type + "array, but is null", {}, type + "array, but is null", {}},
      {{{"a", 1}}, type + "array, but is object", {}, type + "array, but is object", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.result.dump());
    // The same answer is scripted once for each of the three methods, matching the single call
    // made to each below.
    for (const char* m : {"getPlanContext", "getAdvancePlanContext", "getExecutionStatus"}) {
      sim.script(std::string("RuntimeMachine.") + m, {{{"result", row.result}}});
    }
    // Sentinel values: the assignment in a lambda happens only if the call returns, so a failed
    // call must leave them as they are.
    Ctx plan{-9, -9, "untouched"}, advance = plan;
    Exec exec{"untouched", "untouched"};
    Outcome p = outcomeOf([&] { plan = rm->getPlanContext(2); });
    Outcome a = outcomeOf([&] { advance = rm->getAdvancePlanContext(2); });
    Outcome e = outcomeOf([&] { exec = rm->getExecutionStatus(); });
    if (row.ctxError.empty()) {
      EXPECT_EQ(p.what, "");
      EXPECT_EQ(a.what, "");
      EXPECT_EQ(plan, row.ctx);
      EXPECT_EQ(advance, row.ctx);
    } else {
      // A result that cannot be decoded is reported with code -1, unlike an error answer, whose
      // own code is passed on. The text starts with the method that was called, so the two context
      // methods differ only there.
      EXPECT_EQ(p.code, -1);
      EXPECT_EQ(a.code, -1);
      EXPECT_EQ(p.what, "getPlanContext-" + row.ctxError);
      EXPECT_EQ(a.what, "getAdvancePlanContext-" + row.ctxError);
      EXPECT_EQ(plan, Ctx(-9, -9, "untouched"));
    }
    if (row.execError.empty()) {
      EXPECT_EQ(e.what, "");
      EXPECT_EQ(exec, row.exec);
    } else {
      EXPECT_EQ(e.code, -1);
      EXPECT_EQ(e.what, "getExecutionStatus-" + row.execError);
      EXPECT_EQ(exec, Exec("untouched", "untouched"));
    }
  }
}

TEST_F(RuntimeSim, TypedResultsAreStrictWhereTheyShouldBe) {
  // int: integers (low 32 bits), floats truncated toward zero, booleans 0/1;
  // a float outside the 64-bit range is refused rather than undefined.
  sim.script("RuntimeMachine.getMainPtr", {{{"result", 7.9}},
                                           {{"result", -7.9}},
                                           {{"result", true}},
                                           {{"result", 4294967297LL}},
                                           {{"result", 1e20}},
                                           {{"result", "7"}}});
  // The scripted answers are used up one per call, so the order of these six calls must follow the
  // list above. The two 1s have different sources: true, then 4294967297, which is 2^32 + 1 and
  // keeps 1 in its low 32 bits.
  EXPECT_EQ(rm->getMainPtr(0), 7);
  EXPECT_EQ(rm->getMainPtr(0), -7);
  EXPECT_EQ(rm->getMainPtr(0), 1);
  EXPECT_EQ(rm->getMainPtr(0), 1);
  // 1e20 is beyond the largest signed 64-bit value, about 9.22e18.
  Outcome o = outcomeOf([&] { rm->getMainPtr(0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getMainPtr-number 1e+20 does not fit a 64-bit integer");
  // The string "7" is not parsed as a number.
  o = outcomeOf([&] { rm->getMainPtr(0); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "getMainPtr-[json.exception.type_error.302] type must be number, but is string");

  // A non-zero return code is an answer, not a failure.
  sim.script("RuntimeMachine.start", {{{"result", -5}}});
  EXPECT_EQ(rm->start(), -5);

  sim.script("RuntimeMachine.getTriggInterrupts", {{{"result", {7.9, -7.9, true, 3}}},
                                                   {{"result", {1, 1e20}}},
                                                   {{"result", {1, "2"}}},
                                                   {{"result", 3}},
                                                   {{"result", json::array()}}});
  // List elements follow the same int rules: 7.9 becomes 7, -7.9 becomes -7 and true becomes 1.
  EXPECT_EQ(rm->getTriggInterrupts(), (std::vector<int>{7, -7, 1, 3}));
  // The valid 1 in front does not save the call: one bad element fails the whole list.
  o = outcomeOf([&] { rm->getTriggInterrupts(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getTriggInterrupts-number 1e+20 does not fit a 64-bit integer");
  o = outcomeOf([&] { rm->getTriggInterrupts(); });
  EXPECT_EQ(
      o.what,
      "getTriggInterrupts-[json.exception.type_error.302] type must be number, but is string");
  o = outcomeOf([&] { rm->getTriggInterrupts(); });
  EXPECT_EQ(o.what,
            "getTriggInterrupts-[json.exception.type_error.302] type must be array, but is number");
  // An empty array is a valid answer, not an error.
  EXPECT_TRUE(rm->getTriggInterrupts().empty());

  // bool takes only a JSON boolean; double refuses a boolean.
  sim.script("RuntimeMachine.isTaskAlive", {{{"result", 1}}, {{"result", false}}});
  // The conversion is one-way: an int result accepts true as 1, but a bool result refuses 1.
  o = outcomeOf([&] { rm->isTaskAlive(1); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "isTaskAlive-[json.exception.type_error.302] type must be boolean, but is number");
  EXPECT_FALSE(rm->isTaskAlive(1));
  sim.script("RuntimeMachine.getTimer", {{{"result", 3}}, {{"result", true}}});
  // An integer answer is accepted for a double and widened, so 3 reads as 3.0.
  EXPECT_EQ(rm->getTimer("t"), 3.0);
  o = outcomeOf([&] { rm->getTimer("t"); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getTimer-[json.exception.type_error.302] type must be number, but is boolean");
}

// Takes failures from four places: an error sent by the controller, a method the simulator has no
// answer for, a connection that is logged out, and an interface object without an implementation.
// In each the text begins with the method name alone, without "RuntimeMachine.".
TEST_F(RuntimeSim, FailuresCarryTheBareMethodName) {
  sim.script(
      "RuntimeMachine.loadProgram",
      {{{"error", {{"code", -32000}, {"message", "no such file"}, {"data", {{"line", 3}}}}}}});
  Outcome o = outcomeOf([&] { rm->loadProgram("missing.script"); });
  EXPECT_EQ(o.code, -32000);
  // The error's data member is appended to the message as JSON text.
  EXPECT_EQ(o.what, R"(loadProgram--32000: no such file, data: {"line":3})");

  // Not answered by the simulator: the controller's own error comes back.
  o = outcomeOf([&] { rm->start(); });
  EXPECT_EQ(o.code, -32601);
  EXPECT_EQ(o.what, "start--32601: Method not found");

  // Must come after the calls that need an answer from the controller: from here on a call fails
  // on the client side with code -1.
  conn->logout();
  o = outcomeOf([&] { rm->start(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "start-RPC client has not logined");

  // A default-constructed interface has nothing behind it, so the call fails whatever the state of
  // the connection.
  RuntimeMachine bare;
  o = outcomeOf([&] { bare.getPlanContext(1); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "getPlanContext-interface object has no implementation");
}

#undef CALL

}  // namespace test_runtime_machine
