// The rs_ functions of the tool parameters, board and tool IO, tool supply
// and online modes, through a context logged in to the simulator: what each
// sends, what it answers and writes, and the calls that must send nothing.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "robot_service/rs_api.h"
#include "tests/support/rpc_support.h"
#include "tests/support/service_support.h"

namespace test_service_capi_tool_io {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using zudiro_test::allBytes;
using zudiro_test::requestText;
using zudiro_test::withoutId;

namespace {

using Strings = std::vector<std::string>;

// Polled after the offset is sent. The tool setters are expected to read this status once, while
// the load setter and the two "no tool" calls must not read it at all.
const char* const kStatus = "RuntimeMachine.getExecutionStatus";
const char* const kTcpOffset = "rob1.RobotConfig.setTcpOffset";
const char* const kInertial = "rob1.RobotConfig.setToolInertial";

// Builds the full remote name, so io("getStandardDigitalInput") gives
// "rob1.IoControl.getStandardDigitalInput".
std::string io(const std::string& method) { return "rob1.IoControl." + method; }

// Each test gets its own simulator process and one logged-in context. A test scripts answers,
// calls an rs_ function and then compares what the simulator recorded.
class ServiceCapiToolIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sent before the login, so the session begins with the automatic stream already off.
    sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
    ASSERT_EQ(rs_create_context(&handle), 0);
    ASSERT_EQ(rs_login(handle, "127.0.0.1", sim.basePort()), 0);
    // Drops whatever the login itself sent. Without this, the tests that expect zero requests or
    // an exact list would also see the login traffic.
    sim.command({{"cmd", "clear"}});
  }
  // TearDown runs before the fixture's members are destroyed, so the context is closed while the
  // simulator process still exists.
  void TearDown() override { EXPECT_EQ(rs_destory_context(handle), 0); }

  // Wraps the value as a successful reply. An error reply needs the raw action, which is why the
  // table test at the end calls sim.setAction itself for those rows.
  void answer(const std::string& method, const json& result) {
    sim.setAction(method, {{"result", result}});
  }
  // Forgets the recorded requests and every scripted answer.
  void fresh() {
    // Clearing the record leaves scripted answers in place, so both commands are needed. Call
    // fresh() before answer(), because an answer set earlier would be lost.
    sim.command({{"cmd", "clear"}});
    sim.command({{"cmd", "reset_script"}});
  }
  // The recorded requests as exact texts, ids masked.
  Strings wire() {
    // Comparing texts rather than parsed values also pins the key order and number format, such as
    // {"index":2,"value":true}. Use calls() where the values alone matter.
    Strings out;
    for (auto& r : sim.requests()) out.push_back(withoutId(r["text"]));
    return out;
  }
  // The recorded requests as (method, params).
  std::vector<std::pair<std::string, json>> calls() {
    std::vector<std::pair<std::string, json>> out;
    for (auto& r : sim.requests()) {
      // A request without "params" yields a null json here, which is why expected lists write
      // json() for calls that take no arguments.
      out.emplace_back(r["method"], r["json"].value("params", json()));
    }
    return out;
  }

  zudiro_test::SimProcess sim{std::vector<std::string>{"--base-port"}};
  uint16_t handle = 0;
};

// Output places filled with sentinels that no call of these tests writes.
struct Outputs {
  // The fill covers padding bytes as well, and untouched() compares whole records, so a write to
  // any single field shows up.
  Outputs() {
    std::memset(&tool, 0x5A, sizeof tool);
    std::memset(&load, 0x5A, sizeof load);
    std::memset(&value, 0x5A, sizeof value);
    // The element must exist before it is filled. The single entry also lets untouched() notice an
    // append or a clear by the size alone.
    list.resize(1);
    std::memset(&list[0], 0x5A, sizeof list[0]);
  }
  // True while none of the output places has been written: the fill pattern is intact, supply
  // still holds 77, on is still true and the list has its one entry.
  bool untouched() const {
    return allBytes(tool, 0x5A) && allBytes(load, 0x5A) && allBytes(value, 0x5A) && supply == 77 &&
           on && list.size() == 1 && allBytes(list[0], 0x5A);
  }
  ns::ToolInEndDesc tool;
  ns::ToolDynamicsParam load;
  double value;
  // 77 is a marker rather than a supply setting. A query that stores a result replaces it, for
  // example with OUT_12V.
  ns::ToolPowerType supply = static_cast<ns::ToolPowerType>(77);
  bool on = true;  // every query here would write false
  std::vector<ns::RobotIoDesc> list;
};

// Every function of this group once, with valid pointers.
std::vector<std::pair<std::string, int>> everyFunction(uint16_t h, Outputs& o) {
  // All arguments are valid, so a refusal can come from nothing but the handle. The tool has a
  // unit orientation and the load has a mass of 2.0.
  const ns::ToolInEndDesc tool{{0, 0, 0.1}, {1, 0, 0, 0}};
  const ns::ToolDynamicsParam load{0, 0, 0.1, 2.0, {{0, 0, 0, 0, 0, 0}}};
  // The calls run while this list is being built, one after another from top to bottom. The caller
  // receives finished return codes, not functions to call later.
  return {
      {"get tool kinematics", rs_get_tool_kinematics_param(h, &o.tool)},
      {"set tool kinematics", rs_set_tool_kinematics_param(h, &tool)},
      {"set tool end", rs_set_tool_end_param(h, &tool)},
      {"set no tool kinematics", rs_set_none_tool_kinematics_param(h)},
      {"get tool dynamics", rs_get_tool_dynamics_param(h, &o.load)},
      {"set tool dynamics", rs_set_tool_dynamics_param(h, &load)},
      {"set no tool dynamics", rs_set_none_tool_dynamics_param(h)},
      {"board config", rs_get_board_io_config(h, ns::RobotBoardStandardDI, &o.list)},
      {"board read by name",
       rs_get_board_io_status_by_name(h, ns::RobotBoardStandardDI, "U_DI_00", &o.value)},
      {"board read by address",
       rs_get_board_io_status_by_addr(h, ns::RobotBoardStandardDI, 0, &o.value)},
      {"board write by name",
       rs_set_board_io_status_by_name(h, ns::RobotBoardStandardDO, "U_DO_00", 1.0)},
      {"board write by address",
       rs_set_board_io_status_by_addr(h, ns::RobotBoardStandardDO, 0, 1.0)},
      {"tool read", rs_get_tool_io_status(h, "T_DI/O_00", &o.value)},
      {"tool write", rs_set_tool_do_status(h, "T_DI/O_00", ns::IO_STATUS_VALID)},
      {"tool direction", rs_set_tool_io_type(h, ns::TOOL_DIGITAL_IO_0, ns::IO_OUT)},
      {"supply volts", rs_get_tool_power_voltage(h, &o.value)},
      {"supply type", rs_get_tool_power_type(h, &o.supply)},
      {"set supply", rs_set_tool_power_type(h, ns::OUT_12V)},
      {"online", rs_is_online_mode(h, &o.on)},
      {"online master", rs_is_online_master_mode(h, &o.on)},
  };
}

// The fixture opens one context, so the next number belongs to none. The cast brings the sum back
// to 16 bits after integer promotion.
TEST_F(ServiceCapiToolIo, UnknownHandleDoesNothing) {
  Outputs o;
  const auto answers = everyFunction(static_cast<uint16_t>(handle + 1), o);
  // Guards the list itself: if an entry is dropped from everyFunction, the loop below would still
  // pass, but this count would not. Raise it when a function is added.
  EXPECT_EQ(answers.size(), 20u);
  for (const auto& [what, rc] : answers) EXPECT_EQ(rc, 1002) << what;
  EXPECT_TRUE(o.untouched());
  // The record was cleared at the end of SetUp, so a size of zero means that none of the twenty
  // calls reached the simulator.
  EXPECT_EQ(sim.requests().size(), 0u);
}

// Each row passes the valid handle and exactly one null pointer, so 1003 is the answer to that
// pointer. Functions with two pointers get a row for each.
TEST_F(ServiceCapiToolIo, NullPointersAnswer1003AndSendNothing) {
  Outputs o;
  const ns::RobotIoType di = ns::RobotBoardStandardDI;
  const std::pair<const char*, int> rows[] = {
      {"get tool kinematics", rs_get_tool_kinematics_param(handle, nullptr)},
      {"set tool kinematics", rs_set_tool_kinematics_param(handle, nullptr)},
      {"set tool end", rs_set_tool_end_param(handle, nullptr)},
      {"get tool dynamics", rs_get_tool_dynamics_param(handle, nullptr)},
      {"set tool dynamics", rs_set_tool_dynamics_param(handle, nullptr)},
      {"board config list", rs_get_board_io_config(handle, di, nullptr)},
      {"board read, name", rs_get_board_io_status_by_name(handle, di, nullptr, &o.value)},
      {"board read, value", rs_get_board_io_status_by_name(handle, di, "U_DI_00", nullptr)},
      {"board read by address", rs_get_board_io_status_by_addr(handle, di, 0, nullptr)},
      {"board write, name",
       rs_set_board_io_status_by_name(handle, ns::RobotBoardStandardDO, nullptr, 1.0)},
      {"tool read, name", rs_get_tool_io_status(handle, nullptr, &o.value)},
      {"tool read, value", rs_get_tool_io_status(handle, "T_DI/O_00", nullptr)},
      {"tool write, name", rs_set_tool_do_status(handle, nullptr, ns::IO_STATUS_VALID)},
      {"supply volts", rs_get_tool_power_voltage(handle, nullptr)},
      {"supply type", rs_get_tool_power_type(handle, nullptr)},
      {"online", rs_is_online_mode(handle, nullptr)},
      {"online master", rs_is_online_master_mode(handle, nullptr)},
  };
  for (const auto& [what, rc] : rows) EXPECT_EQ(rc, 1003) << what;
  // The rows with a null name still pass a valid &o.value, so this also shows that a refused read
  // leaves its output alone.
  EXPECT_TRUE(o.untouched());
  EXPECT_EQ(sim.requests().size(), 0u);
}

// Covers the path from a pin name to a request index. A board read asks for the number of pins
// first and then reads one, whereas a tool output write goes out as a single request.
TEST_F(ServiceCapiToolIo, BoardReadByNameAndToolOutputWriteSendExactRequests) {
  answer(io("getStandardDigitalInputNum"), 16);
  answer(io("getStandardDigitalInput"), true);
  // Starts at -1 so that neither a false reading (0) nor a true one (1) could be mistaken for the
  // initial value.
  double value = -1.0;
  EXPECT_EQ(rs_get_board_io_status_by_name(handle, ns::RobotBoardStandardDI, "U_DI_11", &value), 0);
  EXPECT_EQ(value, 1.0);
  // The name U_DI_11 becomes index 9, not 11, which matches reading its digits in base eight: 1 *
  // 8 + 1 = 9. The board write test agrees, with U_DO_10 going out as index 8.
  EXPECT_EQ(wire(), (Strings{requestText(io("getStandardDigitalInputNum")),
                             requestText(io("getStandardDigitalInput"), R"({"index":9})")}));

  // Status 0 switches on, any other off; the controller's answer comes back.
  const struct {
    const char* name;
    ns::IO_STATUS status;
    // The second row uses -2 to show that a nonzero controller answer is returned as it is, not
    // turned into one of the 10000 codes.
    int controller;
    const char* params;
  } writes[] = {
      {"T_DI/O_02", ns::IO_STATUS_VALID, 0, R"({"index":2,"value":true})"},
      {"T_DI/O_03", ns::IO_STATUS_INVALID, -2, R"({"index":3,"value":false})"},
  };
  for (const auto& w : writes) {
    // Starts each row with an empty record, since wire() must hold exactly one request. The answer
    // is set afterwards because fresh() removes it.
    fresh();
    answer(io("setToolDigitalOutput"), w.controller);
    EXPECT_EQ(rs_set_tool_do_status(handle, w.name, w.status), w.controller) << w.name;
    EXPECT_EQ(wire(), Strings{requestText(io("setToolDigitalOutput"), w.params)}) << w.name;
  }
}

TEST_F(ServiceCapiToolIo, BoardConfigAppendsTheOneKindToTheCallersList) {
  answer(io("getStandardAnalogOutputNum"), 3);
  // The list starts with one recognisable entry, so the test can tell appending from replacing.
  std::vector<ns::RobotIoDesc> list(1);
  std::strcpy(list[0].name, "kept");
  list[0].address = 1234;
  EXPECT_EQ(rs_get_board_io_config(handle, ns::RobotBoardStandardAO, &list), 0);
  // One kept entry plus three outputs reported by the simulator.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_STREQ(list[0].name, "kept");
  EXPECT_EQ(list[0].address, 1234);
  // With three outputs the first two are named CO0 and CO1, and the numbering starts again at VO0
  // for the third. The address does not restart; it runs 0, 1, 2 across both names.
  const char* const names[] = {"CO0", "CO1", "VO0"};
  for (int i = 0; i < 3; ++i) {
    const ns::RobotIoDesc& d = list[1 + i];
    EXPECT_STREQ(d.name, names[i]);
    EXPECT_EQ(d.address, i);
    EXPECT_EQ(d.type, ns::RobotBoardStandardAO);
    // Listing does not read the pins. Each new entry carries -1.0, and no value request appears
    // among the recorded calls.
    EXPECT_EQ(d.value, -1.0);
  }
  // Only that kind is counted: n entries take n + 1 count requests.
  EXPECT_EQ(wire(), Strings(4, requestText(io("getStandardAnalogOutputNum"))));

  // A reserved kind is refused with nothing listed or sent.
  fresh();
  // The refusal must leave the caller's four entries in place, neither cleared nor extended.
  EXPECT_EQ(rs_get_board_io_config(handle, static_cast<ns::RobotIoType>(2), &list), 10002);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(sim.requests().size(), 0u);
}

// Follows the kept tool and load through three stages: set by either tool setter, set for the
// load, and then left alone by the "no tool" calls.
TEST_F(ServiceCapiToolIo, ToolParametersSetAndReadBack) {
  // Both tool setters send the offset, poll once and keep the tool.
  const struct {
    const char* what;
    // Both setters have the same signature, so one loop can run them through this pointer.
    int (*set)(uint16_t, const ns::ToolInEndDesc*);
    ns::ToolInEndDesc tool;
  } setters[] = {
      {"kinematics", &rs_set_tool_kinematics_param, {{0.1, -0.2, 0.3}, {1, 0, 0, 0}}},
      {"end", &rs_set_tool_end_param, {{0.0, 0.5, 0.25}, {1, 0, 0, 0}}},
  };
  for (const auto& s : setters) {
    fresh();
    // The first poll already says FINISHED, so exactly one status request is expected after the
    // offset.
    answer(kStatus, json::array({"setTcpOffset", "FINISHED"}));
    answer(kTcpOffset, 0);
    EXPECT_EQ(s.set(handle, &s.tool), 0) << s.what;
    // Both tools have the orientation {1, 0, 0, 0}, which means no rotation, so the last three of
    // the six numbers are zero. The first three are the position, unchanged.
    const json offset = {s.tool.position.x, s.tool.position.y, s.tool.position.z, 0.0, 0.0, 0.0};
    EXPECT_EQ(calls(), (std::vector<std::pair<std::string, json>>{
                           {kTcpOffset, {{"offset", offset}}}, {kStatus, json()}}))
        << s.what;
    // The same getter reads back after both setters, which shows that the "end" setter stores its
    // tool where the "kinematics" one does.
    ns::ToolInEndDesc got{};
    EXPECT_EQ(rs_get_tool_kinematics_param(handle, &got), 0);
    // A byte comparison is possible because the record has no padding: three position and four
    // orientation doubles make up its 56 bytes.
    EXPECT_EQ(std::memcmp(&got, &s.tool, sizeof got), 0) << s.what;
  }

  // The first three numbers go out as "com", 2.0 as "m" and the last six as "inertial". The values
  // differ, so a swapped field would show.
  const ns::ToolDynamicsParam load{0.0, 0.0, 0.1, 2.0, {{1, 2, 3, 4, 5, 6}}};
  fresh();
  answer(kInertial, 0);
  EXPECT_EQ(rs_set_tool_dynamics_param(handle, &load), 0);
  EXPECT_EQ(
      calls(),
      (std::vector<std::pair<std::string, json>>{
          {kInertial, {{"m", 2.0}, {"com", {0.0, 0.0, 0.1}}, {"inertial", {1, 2, 3, 4, 5, 6}}}}}));

  // Setting no tool sends zeros and answers the controller; the kept tool
  // and load stay what the getters report.
  fresh();
  // Two different nonzero answers make it visible that each call returns its own reply.
  answer(kTcpOffset, 3);
  answer(kInertial, 4);
  EXPECT_EQ(rs_set_none_tool_kinematics_param(handle), 3);
  EXPECT_EQ(rs_set_none_tool_dynamics_param(handle), 4);
  // The integer zeros match the 0.0 that is sent, because the json library compares numbers by
  // value. Just two requests are listed, so neither call polls the status.
  EXPECT_EQ(calls(),
            (std::vector<std::pair<std::string, json>>{
                {kTcpOffset, {{"offset", json::array({0, 0, 0, 0, 0, 0})}}},
                {kInertial, {{"m", 0.0}, {"com", {0, 0, 0}}, {"inertial", {0, 0, 0, 0, 0, 0}}}}}));
  ns::ToolInEndDesc tool{};
  ns::ToolDynamicsParam gotLoad{};
  EXPECT_EQ(rs_get_tool_kinematics_param(handle, &tool), 0);
  EXPECT_EQ(rs_get_tool_dynamics_param(handle, &gotLoad), 0);
  // setters[1] was the last tool set in the loop above, so it is the one still kept after the
  // zeros were sent.
  EXPECT_EQ(std::memcmp(&tool, &setters[1].tool, sizeof tool), 0);
  EXPECT_EQ(std::memcmp(&gotLoad, &load, sizeof load), 0);
}

// The other functions: their arguments reach the right request in order, and
// the answer and the written output come back.
TEST_F(ServiceCapiToolIo, ArgumentsAndResultsPassThrough) {
  using Call = std::function<int(json & out)>;
  // One row is one call: the scripted answers, the call itself, and everything that must be
  // observable afterwards. A new function can be covered by adding a row.
  struct Row {
    const char* what;
    json answers;  // method -> result, or -> {"error": ..}
    Call call;
    int rc;
    // Calls without an output leave the json null, and nullptr in a row produces the same null, so
    // one comparison serves both kinds.
    json out;  // what the call wrote (null: nothing to write)
    std::vector<std::pair<std::string, json>> requests;
    std::string err;  // standard error
  };
  const uint16_t h = handle;
  // The inputs arrive as one number with a bit per input: 2 is binary 10, so input 0 is off and
  // input 1 is on.
  const json staticInputs = {{io("getConfigurableDigitalInputNum"), 16},
                             {io("getStaticLinkInputNum"), 16},
                             {io("getStaticLinkInputs"), 2}};  // only input 1 set
  // Both online queries must send these same four requests. They differ only in the bit they take
  // from the last answer.
  const std::vector<std::pair<std::string, json>> staticRead = {
      {io("getConfigurableDigitalInputNum"), json()},
      {io("getConfigurableDigitalInputNum"), json()},
      {io("getStaticLinkInputNum"), json()},
      {io("getStaticLinkInputs"), json()}};
  const std::vector<Row> rows = {
      {"board read by address",
       {{io("getStandardAnalogInputNum"), 2}, {io("getStandardAnalogInput"), 4.5}},
       [&](json& out) {
         // Index 1 lies within the two inputs reported, so the read goes ahead. The writes by
         // address in the following row send no count request.
         double v = -1;
         const int rc = rs_get_board_io_status_by_addr(h, ns::RobotBoardStandardAI, 1, &v);
         out = v;
         return rc;
       },
       0,
       4.5,
       {{io("getStandardAnalogInputNum"), json()}, {io("getStandardAnalogInput"), {{"index", 1}}}},
       ""},
      {"board write by address",
       {{io("setStandardAnalogOutput"), 0}},
       [&](json&) { return rs_set_board_io_status_by_addr(h, ns::RobotBoardStandardAO, 3, 2.5); },
       0,
       nullptr,
       {{io("setStandardAnalogOutput"), {{"index", 3}, {"value", 2.5}}}},
       ""},
      {"board write by name",
       {{io("setStandardDigitalOutput"), 0}},
       [&](json&) {
         // As with the read by name, the digits 10 arrive as index 8. The value 1.0 is sent as the
         // boolean true.
         return rs_set_board_io_status_by_name(h, ns::RobotBoardStandardDO, "U_DO_10", 1.0);
       },
       0,
       nullptr,
       {{io("setStandardDigitalOutput"), {{"index", 8}, {"value", true}}}},
       ""},
      {"tool read",
       {{io("getToolDigitalInput"), true}},
       [&](json& out) {
         // The name's number 01 goes out as index 1, and a true answer is written as 1.0. No count
         // is asked for here.
         double v = -1;
         const int rc = rs_get_tool_io_status(h, "T_DI/O_01", &v);
         out = v;
         return rc;
       },
       0,
       1.0,
       {{io("getToolDigitalInput"), {{"index", 1}}}},
       ""},
      {"tool direction",
       {{io("setToolIoInput"), 9}},
       [&](json&) { return rs_set_tool_io_type(h, ns::TOOL_DIGITAL_IO_3, ns::IO_IN); },
       0,
       nullptr,
       {{io("setToolIoInput"), {{"index", 3}, {"input", true}}}},
       ""},
      {"supply volts",
       {{io("getToolVoltageOutputDomain"), 24}},
       [&](json& out) {
         double v = -1;
         const int rc = rs_get_tool_power_voltage(h, &v);
         out = v;
         return rc;
       },
       0,
       24.0,
       {{io("getToolVoltageOutputDomain"), json()}},
       ""},
      {"supply volts refused",
       {{io("getToolVoltageOutputDomain"),
         {{"error", {{"code", -32000}, {"message", "refused"}}}}}},
       [&](json& out) {
         // Must still be -1 afterwards, because a refused query leaves the output alone. The
         // controller's -32000 is returned as 10008 and appears in the error text, where the
         // double hyphen is a separator followed by the minus sign.
         double v = -1;
         const int rc = rs_get_tool_power_voltage(h, &v);
         out = v;
         return rc;
       },
       10008,
       -1.0,
       {{io("getToolVoltageOutputDomain"), json()}},
       "getToolVoltageOutputDomain--32000: refused\n"},
      {"supply type",
       {{io("getToolVoltageOutputDomain"), 12}},
       [&](json& out) {
         // Holds the marker 77 until the answer 12 is turned into OUT_12V.
         ns::ToolPowerType t = static_cast<ns::ToolPowerType>(77);
         const int rc = rs_get_tool_power_type(h, &t);
         out = static_cast<int>(t);
         return rc;
       },
       0,
       static_cast<int>(ns::OUT_12V),
       {{io("getToolVoltageOutputDomain"), json()}},
       ""},
      {"set supply",
       {{io("setToolVoltageOutputDomain"), 5}},
       [&](json&) { return rs_set_tool_power_type(h, ns::OUT_24V); },
       5,
       nullptr,
       {{io("setToolVoltageOutputDomain"), {{"domain", 24}}}},
       ""},
      {"online (input 0)", staticInputs,
       [&](json& out) {
         // Starts true because this query must write false. The online master row starts false for
         // the same reason, so a call that wrote nothing would fail in both.
         bool on = true;
         const int rc = rs_is_online_mode(h, &on);
         out = on;
         return rc;
       },
       0, false, staticRead, ""},
      {"online master (input 1)", staticInputs,
       [&](json& out) {
         bool on = false;
         const int rc = rs_is_online_master_mode(h, &on);
         out = on;
         return rc;
       },
       0, true, staticRead, ""},
  };
  for (const Row& row : rows) {
    fresh();
    for (const auto& [method, action] : row.answers.items()) {
      // An action that already carries an "error" is passed on as it stands; any other value is
      // wrapped as a result by answer().
      if (action.is_object() && action.contains("error")) {
        sim.setAction(method, action);
      } else {
        answer(method, action);
      }
    }
    json out;
    // The capture is ended right after the call, because googletest allows one standard error
    // capture at a time and the next row starts its own.
    testing::internal::CaptureStderr();
    const int rc = row.call(out);
    const std::string err = zudiro_test::serviceOutput(testing::internal::GetCapturedStderr());
    EXPECT_EQ(rc, row.rc) << row.what;
    EXPECT_EQ(out, row.out) << row.what;
    EXPECT_EQ(calls(), row.requests) << row.what;
    EXPECT_EQ(err, row.err) << row.what;
  }
}

}  // namespace

}  // namespace test_service_capi_tool_io
