// The synchronised moves interface against the controller simulator: the wire
// text of every method, task sets, typed results and failures.
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/sync_move.h"
#include "common_interface/vorn_exception.h"
#include "jsonrpc_client/sync_move1.h"
#include "tests/support/rpc_support.h"

namespace test_sync_move {

using kesh::common_interface::SyncMove;
using kesh::jsonrpc_client::SyncMove1;
using nlohmann::json;
using zudiro_test::expectWireTable;
using zudiro_test::Outcome;
using zudiro_test::outcomeOf;
using zudiro_test::WireRow;

namespace {

// Each test calls through the SyncMove base interface while SyncMove1 does the work with the
// fixture's client, so its requests carry the "rob1.SyncMove." prefix.
class SyncSim : public zudiro_test::SimConnection {
 protected:
  std::shared_ptr<SyncMove> sync = std::make_shared<SyncMove1>(client, "rob1");
};

// Wrapping the result in json lets int and bool methods share one row type yet keeps them apart,
// as json(true) does not equal json(1). Commas inside the call's own parentheses do not split the
// macro argument.
#define CALL(expr) [](SyncMove& s) { return json(s.expr); }

}  // namespace

TEST_F(SyncSim, EveryMethodSendsItsWireText) {
  const std::vector<WireRow<SyncMove>> rows = {
      {CALL(syncMoveOn("s1", {})), "syncMoveOn", R"({"syncident":"s1","taskset":[]})", 0, 0},
      {CALL(syncMoveOff("")), "syncMoveOff", R"({"syncident":""})", 1, 1},
      {CALL(syncMoveSegment(-3)), "syncMoveSegment", R"({"id":-3})", true, true},
      {CALL(syncMoveSuspend()), "syncMoveSuspend", "", 2, 2},
      {CALL(syncMoveResume()), "syncMoveResume", "", 3, 3},
      {CALL(syncMoveUndo()), "syncMoveUndo", "", 4, 4},
      {CALL(isSyncMoveOn()), "isSyncMoveOn", "", false, false},
      {CALL(waitSyncTasks("s2", {"t1"})), "waitSyncTasks", R"({"syncident":"s2","taskset":["t1"]})",
       5, 5},
      {CALL(sync()), "sync", "", -6, -6},
  };
  // The table check sees only the rows it is given, so this count catches a dropped one.
  ASSERT_EQ(rows.size(), 9u);
  expectWireTable(sim, *sync, "rob1.SyncMove.", rows);
}

TEST_F(SyncSim, TaskSetGoesOutOnceEachInSetOrder) {
  sim.setAction("*", {{"result", 0}});
  const std::unordered_set<std::string> tasks = {"arm", "gripper", "conveyor"};
  sync->syncMoveOn("s", tasks);
  sync->waitSyncTasks("s", tasks);
  std::string inSetOrder;
  // An unordered_set has no specified order, so the expected text comes from walking the same set:
  // "arm" then "gripper" would give "arm","gripper", with a comma before all but the first.
  for (const auto& t : tasks) inSetOrder += (inSetOrder.empty() ? "\"" : ",\"") + t + "\"";
  auto reqs = sim.requests();
  ASSERT_EQ(reqs.size(), 2u);
  for (const auto& r : reqs) {
    const json& sent = r["json"]["params"]["taskset"];
    ASSERT_TRUE(sent.is_array()) << r["text"];
    EXPECT_EQ(sent.size(), 3u);
    // Comparing as a std::set ignores order; with the size of 3 above, it rules out duplicates.
    EXPECT_EQ(sent.get<std::set<std::string>>(),
              (std::set<std::string>{"arm", "conveyor", "gripper"}));
    EXPECT_NE(r["text"].get<std::string>().find(R"("taskset":[)" + inSetOrder + "]"),
              std::string::npos)
        << r["text"];
  }
}

TEST_F(SyncSim, FailuresCarryTheBareMethodName) {
  // The replies are used in order: the first call gets the error, the last waitSyncTasks below the
  // delayed 0.
  sim.script("rob1.SyncMove.waitSyncTasks",
             {{{"error", {{"code", -32001}, {"message", "no such task"}}}},
              {{"result", 0}, {"delay_ms", 600}}});
  sim.script("rob1.SyncMove.syncMoveSegment", {{{"result", "yes"}}});
  Outcome o = outcomeOf([&] { sync->waitSyncTasks("s", {"x"}); });
  EXPECT_EQ(o.code, -32001);
  // The first hyphen separates name and code, the second is the minus sign of -32001.
  EXPECT_EQ(o.what, "waitSyncTasks--32001: no such task");
  o = outcomeOf([&] { sync->syncMoveSegment(1); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what,
            "syncMoveSegment-[json.exception.type_error.302] type must be boolean, but is string");
  // A late answer holds the call until it arrives (within the request time-out).
  EXPECT_EQ(sync->waitSyncTasks("s", {}), 0);

  // Built directly, the base has no implementation behind it; its code is also -1, so only the
  // text tells this from the failed conversion above.
  SyncMove bare;
  o = outcomeOf([&] { bare.syncMoveOn("s", {}); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.what, "syncMoveOn-interface object has no implementation");
}

#undef CALL

}  // namespace test_sync_move
