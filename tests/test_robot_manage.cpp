// The robot management interface against the controller simulator: the wire
// text of every method, its typed result, the mode tables and failures.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/robot_manage.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/robot_manage1.h"
#include "tests/support/rpc_support.h"

namespace test_robot_manage {

using kesh::common_interface::OperationalModeType;
using kesh::common_interface::RobotControlModeType;
using kesh::common_interface::RobotManage;
using kesh::jsonrpc_client::RobotManage1;
using nlohmann::json;
using zudiro_test::expectWireTable;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::plain;
using zudiro_test::WireRow;

namespace {

// Drives the robot management client over a simulated JSON-RPC connection and checks both
// directions: the request text that goes out and the value or exception that comes back. The
// fixture builds a RobotManage1 named "rob1" on the inherited client and holds it through the
// RobotManage interface, so the tests call what a user would call. Replies have to be set in the
// simulator before the call that consumes them, and recorded requests are read afterwards.
class ManageSim : public zudiro_test::SimConnection {
 protected:
  std::shared_ptr<RobotManage> manage = std::make_shared<RobotManage1>(client, "rob1");
};

// The lambda captures nothing and receives the interface as an argument, so a table row can be
// built before any call is made. plain() reduces a typed result to a value the row can compare;
// the mode Manual, for instance, is expected as 2.
#define CALL(expr) [](RobotManage& m) { return plain(m.expr); }

}  // namespace

TEST_F(ManageSim, EveryMethodSendsItsWireText) {
  // A row holds the call, the method name, the parameter text, the reply and the expected result.
  // The integer replies differ from row to row, so a result taken from another row's reply would
  // show.
  const std::vector<WireRow<RobotManage>> rows = {
      {CALL(poweron()), "poweron", "", 0, 0},
      {CALL(startup()), "startup", "", 1, 1},
      {CALL(poweroff()), "poweroff", "", -2, -2},
      {CALL(setUnlockProtectiveStop()), "setUnlockProtectiveStop", "", 3, 3},
      {CALL(restartInterfaceBoard()), "restartInterfaceBoard", "", 4, 4},
      {CALL(freedrive(true)), "freedrive", R"({"enable":true})", 5, 5},
      {CALL(isFreedriveEnabled()), "isFreedriveEnabled", "", true, true},
      {CALL(backdrive(false)), "backdrive", R"({"enable":false})", 6, 6},
      {CALL(isBackdriveEnabled()), "isBackdriveEnabled", "", false, false},
      {CALL(setSim(true)), "setSim", R"({"enable":true})", 7, 7},
      {CALL(isSimulationEnabled()), "isSimulationEnabled", "", true, true},
      {CALL(setLinkModeEnable(false)), "setLinkModeEnable", R"({"enable":false})", 8, 8},
      {CALL(isLinkModeEnabled()), "isLinkModeEnabled", "", false, false},
      {CALL(startRecord("")), "startRecord", R"({"file_name":""})", 9, 9},
      {CALL(pauseRecord(false)), "pauseRecord", R"({"pause":false})", 10, 10},
      {CALL(stopRecord()), "stopRecord", "", 11, 11},
      {CALL(getOperationalMode()), "getOperationalMode", "", "Manual", 2},
      {CALL(setOperationalMode(OperationalModeType::Automatic)), "setOperationalMode",
       R"({"mode":"Automatic"})", 12, 12},
      {CALL(getRobotControlMode()), "getRobotControlMode", "", "Collision", 7},
  };
  // Fixes the table size, so that dropping or adding a row has to be a deliberate change here too.
  ASSERT_EQ(rows.size(), 19u);
  expectWireTable(sim, *manage, "rob1.RobotManage.", rows);
}

TEST_F(ManageSim, ModesTravelByName) {
  sim.setAction("rob1.RobotManage.setOperationalMode", {{"result", 0}});
  manage->setOperationalMode(OperationalModeType::Manual);
  // 7 and -1 lie beyond either end of the mode table. Both are sent as "Disabled", so the name
  // lookup has to check the lower bound as well as the upper.
  manage->setOperationalMode(static_cast<OperationalModeType>(7));
  manage->setOperationalMode(static_cast<OperationalModeType>(-1));
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0]["json"]["params"].dump(), R"({"mode":"Manual"})");
  EXPECT_EQ(reqs[1]["json"]["params"].dump(), R"({"mode":"Disabled"})");
  EXPECT_EQ(reqs[2]["json"]["params"].dump(), R"({"mode":"Disabled"})");

  // Reading never fails: anything that is no name of the table, exactly,
  // is the first entry.
  const json operational = {"Manual", "manual", 1, nullptr, "Automatic", {"Manual"}};
  const std::vector<OperationalModeType> operationalGot = {
      OperationalModeType::Manual,   OperationalModeType::Disabled,  OperationalModeType::Disabled,
      OperationalModeType::Disabled, OperationalModeType::Automatic, OperationalModeType::Disabled};
  // json::array() is spelled out because empty braces would make a null. The last entry, 7, is the
  // number the wire table expects for Collision, yet as a reply it reads as Unknown: names are
  // matched, not numbers.
  const json control = {"Collision", "collision", nullptr, json::array(), "Torque", 7};
  const std::vector<RobotControlModeType> controlGot = {
      RobotControlModeType::Collision, RobotControlModeType::Unknown,
      RobotControlModeType::Unknown,   RobotControlModeType::Unknown,
      RobotControlModeType::Torque,    RobotControlModeType::Unknown};
  // One index walks both reply lists and both expectation lists, so the four must keep the same
  // length.
  for (size_t i = 0; i < operational.size(); ++i) {
    SCOPED_TRACE(i);
    sim.script("rob1.RobotManage.getOperationalMode", {{{"result", operational[i]}}});
    sim.script("rob1.RobotManage.getRobotControlMode", {{{"result", control[i]}}});
    EXPECT_EQ(manage->getOperationalMode(), operationalGot[i]) << operational[i];
    EXPECT_EQ(manage->getRobotControlMode(), controlGot[i]) << control[i];
  }
}

TEST_F(ManageSim, FailuresCarryTheBareMethodName) {
  // The two replies are used in order: the first setSim call gets the error, the second gets
  // silence. Swapping the calls below would swap the outcomes.
  sim.script("rob1.RobotManage.setSim",
             {{{"error", {{"code", -32000}, {"message", "not allowed"}}}}, {{"no_reply", true}}});
  sim.script("rob1.RobotManage.isSimulationEnabled", {{{"result", 1}}});
  sim.script("rob1.RobotManage.poweron", {{{"result", "0"}}});

  Outcome o = outcomeOf([&] { manage->setSim(true); });
  EXPECT_EQ(o.code, -32000);
  // The double dash is the separator followed by the minus sign of code -32000.
  EXPECT_EQ(o.what, "setSim--32000: not allowed");
  o = outcomeOf([&] { manage->isSimulationEnabled(); });
  // Failures that bring no error code from the server, such as a reply of the wrong type, carry
  // -1.
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "isSimulationEnabled-[json.exception.type_error.302] type must be boolean, but is "
            "number");
  o = outcomeOf([&] { manage->poweron(); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "poweron-[json.exception.type_error.302] type must be number, but is string");

  // Shortened just before the unanswered call, so the test does not sit out the default timeout.
  conn->setRequestTimeout(200);
  o = outcomeOf([&] { manage->setSim(false); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "setSim-RPC request timeout.");

  // A default-constructed interface object has nothing behind it, so the call throws in the same
  // form without using the simulator.
  RobotManage bare;
  o = outcomeOf([&] { bare.setOperationalMode(OperationalModeType::Manual); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "setOperationalMode-interface object has no implementation");
}

#undef CALL

}  // namespace test_robot_manage
