// The script event parser (called directly, one table), the script writer,
// and ScriptClient end to end with the simulator's script side.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "src/connector_script_tcp/connector_script_tcp.h"
#include "src/connector_script_tcp/script_client.h"
#include "src/connector_script_tcp/script_writer.h"
#include "tests/support/rpc_support.h"
#include "tests/support/script_support.h"

namespace test_script_client {

using kesh::vorn_sdk::ConnectorScriptTcp;
using kesh::vorn_sdk::ScriptClient;
using kesh::vorn_sdk::ScriptWriter;
using zudiro_test::Records;
using zudiro_test::SimProcess;
using zudiro_test::WaitList;
using Clock = std::chrono::steady_clock;

namespace {

// Ends a batch on the script channel; a script sent by the client ends with the same four bytes.
const std::string T = "\r\n\r\n";

std::string threadName() {
  // Linux limits a thread name to 16 bytes with its NUL, and "vorn_script_tcp" has 15 characters,
  // so it just fits. The zero fill leaves an empty string if the name cannot be read.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// Threads of this process named like the receive thread.
int receiveThreads() { return zudiro_test::threadsNamed("vorn_script_tcp"); }

// Threads can be seen only through /proc here (a detached receive thread
// leaves no handle): look until there are n.
bool waitReceiveThreads(int n) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // Waits for exactly n, so it serves both for a thread to appear and for one to end. The count is
  // taken before the deadline is looked at, so a change during the last sleep still counts.
  while (receiveThreads() != n) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// One connector whose callbacks write "var:<name>=<value>", "err:<data>" or
// "err2:<data>|<traceback>" into calls.
struct ParserFixture {
  // records and calls are declared before conn and so destroyed after it, which keeps the targets
  // of its callbacks alive for as long as conn exists. The callbacks hold this, so a fixture must
  // not be copied or moved.
  Records records;
  std::vector<std::string> calls;
  ConnectorScriptTcp conn;
  explicit ParserFixture(bool variable = true, bool error2 = true) {
    conn.setLogHandler(records.handler());
    if (variable) {
      conn.subscribeVariableUpdate([this](const std::string& name, const std::string& value) {
        calls.push_back("var:" + name + "=" + value);
      });
    }
    // Subscribed even when error2 is set, so that a row can show that only the traceback callback
    // is then called.
    conn.subscribeScriptError([this](const std::string& data) { calls.push_back("err:" + data); });
    if (error2) {
      conn.subscribeScriptError2([this](const std::string& data, const std::string& traceback) {
        calls.push_back("err2:" + data + "|" + traceback);
      });
    }
  }
};

// Both arguments are raw JSON text, so a string must bring its own quotes: R"("number")" gives a
// string type, while 5 gives a number where a type name belongs.
std::string update(const std::string& type, const std::string& value) {
  return R"({"event":"updateVariable","name":"n","type":)" + type + R"(,"value":)" + value + "}";
}

}  // namespace

// Covers how a value becomes text, how damaged openings are repaired, and which events are
// refused. A refused event must return -1, call nothing and leave exactly one record; the others
// return 0 and leave none, even when no callback fits.
TEST(ScriptEventParser, Table) {
  struct Row {
    std::string text;
    std::vector<std::string> calls;
    // Empty: no record. Else the Warning's text, or its beginning when it
    // ends with "...".
    std::string warning;
    // False leaves that callback unsubscribed. Both default to true, so only the rows about a
    // missing callback have to name them.
    bool variable = true;
    bool error2 = true;
  };
  const std::string fail = "Parse json string |";
  // Numbers print with six significant digits, so 1234567 becomes 1.23457e+06. An array of numbers
  // prints in braces, but one with a string or boolean prints as JSON. A table object prints its
  // "name", or nothing if it has none. An unknown, missing or non-string type gives an empty
  // value, and a "function" event without a value gives null. A record quotes the text after the
  // repair, which is why the row with empty input expects {" in its record.
  const std::vector<Row> rows = {
      {update(R"("number")", "3"), {"var:n=3"}, ""},
      {update(R"("number")", "2.5e-7"), {"var:n=2.5e-07"}, ""},
      {update(R"("string")", R"("abc")"), {"var:n=abc"}, ""},
      {update(R"("boolean")", "true"), {"var:n=true"}, ""},
      {update(R"("nil")", "7"), {"var:n=nil"}, ""},
      {update(R"("table")", "[1,2.5,1234567]"), {"var:n={1, 2.5, 1.23457e+06}"}, ""},
      {update(R"("table")", "[]"), {"var:n={}"}, ""},
      {update(R"("table")", R"(["a",1])"), {R"(var:n=["a",1])"}, ""},
      {update(R"("table")", "[true,1]"), {"var:n=[true,1]"}, ""},
      {update(R"("table")", R"({"name":"pose"})"), {"var:n=pose"}, ""},
      {update(R"("table")", "{}"), {"var:n="}, ""},
      {update(R"("table")", "3"), {"var:n="}, ""},
      {update(R"("userdata")", R"({"b":2,"a":1})"), {R"(var:n={"a":1,"b":2})"}, ""},
      {R"({"event":"updateVariable","name":"n","type":"function"})", {"var:n=null"}, ""},
      {update(R"("foo")", "1"), {"var:n="}, ""},
      {update("5", "1"), {"var:n="}, ""},
      {R"({"event":"updateVariable","name":"n","value":1})", {"var:n="}, ""},
      // Wrong member types and a missing name: the Warning, nothing called.
      {update(R"("table")", R"({"name":1})"), {}, fail + "...type must be string, but is number"},
      {update(R"("string")", "5"), {}, fail + "...type must be string, but is number"},
      {R"({"event":"updateVariable","type":"nil"})",
       {},
       fail + "...type must be string, but is null"},
      // Without a variable callback the members are not examined.
      {R"({"event":"updateVariable","type":"nil"})", {}, "", false},
      // Lost openings are repaired; white space in front is not.
      {R"("event":"updateVariable","name":"q","type":"nil"})", {"var:q=nil"}, ""},
      {R"(event":"updateVariable","name":"q","type":"nil"})", {"var:q=nil"}, ""},
      {R"( {"event":"error"})", {}, fail + R"({" {"event":"error"}| FAILED:...)"},
      // Errors: only the traceback callback when both are set.
      {R"({"event":"error","data":{"y":2,"x":1}})", {R"(err2:{"x":1,"y":2}|)"}, ""},
      {R"({"event":"error","data":"boom","traceback":["l1"]})", {R"(err2:"boom"|["l1"])"}, ""},
      {R"({"event":"error"})", {"err2:null|"}, ""},
      {R"({"event":"error","data":"boom"})", {R"(err:"boom")"}, "", true, false},
      // Anything else calls nothing.
      {R"({"event":"other","data":1})", {}, ""},
      {R"({"name":"n"})", {}, ""},
      {R"({"event":"other"})" + T, {}, ""},
      // Parse failures.
      {R"({"event":"other"} x)",
       {},
       fail + R"({"event":"other"} x| FAILED:[json.exception.parse_error...)"},
      {"{\"event\":\"other\",\"s\":\"\xff\"}",
       {},
       fail + "...invalid string: ill-formed UTF-8 byte"},
      {R"({"event":"other","v":1e400})", {}, fail + "...[json.exception.out_of_range.406]"},
      {"", {}, fail + R"({"| FAILED:...)"},
  };
  for (const auto& row : rows) {
    // A new fixture for each row keeps calls and records from carrying over.
    ParserFixture f(row.variable, row.error2);
    // Callbacks run inside parseEvent, on this thread, so calls can be read right after it without
    // waiting.
    const int result = f.conn.parseEvent(row.text);
    EXPECT_EQ(f.calls, row.calls) << row.text;
    auto recs = f.records.snapshot();
    if (row.warning.empty()) {
      EXPECT_EQ(result, 0) << row.text;
      // gtest evaluates the streamed message only when the check fails, and then recs has a first
      // element.
      EXPECT_TRUE(recs.empty()) << row.text << " -> " << recs.front().text;
      continue;
    }
    EXPECT_EQ(result, -1) << row.text;
    // An ASSERT, because recs[0] is read next and must exist.
    ASSERT_EQ(recs.size(), 1u) << row.text;
    EXPECT_EQ(recs[0].level, 2);
    EXPECT_EQ(recs[0].file, "connector_script_tcp.h");
    const auto dots = row.warning.find("...");
    if (dots == std::string::npos) {
      EXPECT_EQ(recs[0].text, row.warning);
    } else {
      // rfind with position 0 can match only at the start, so this is a "begins with" test.
      EXPECT_EQ(recs[0].text.rfind(row.warning.substr(0, dots), 0), 0u) << recs[0].text;
      // The part after the dots may stand anywhere in the record. It is empty when the pattern
      // ends with the dots, and an empty string is always found, so then only the beginning
      // counts.
      EXPECT_NE(recs[0].text.find(row.warning.substr(dots + 3)), std::string::npos) << recs[0].text;
    }
  }
}

// An exception from a callback must not leave parseEvent: it becomes a -1 result and one record,
// and the next event is handled as usual.
TEST(ScriptEventParser, ThrowingCallbacksAreCaughtAndReported) {
  Records records;
  ConnectorScriptTcp conn;
  conn.setLogHandler(records.handler());
  std::vector<std::string> calls;
  conn.subscribeVariableUpdate([&](const std::string& name, const std::string& value) {
    // Recorded before the throw, so the list shows that the failing callbacks were reached.
    calls.push_back(name + "=" + value);
    if (name == "bad") throw std::runtime_error("callback failed");
    // Not derived from std::exception, so there is no what() to quote and the record says "unknown
    // exception".
    if (name == "odd") throw 42;
  });
  const std::string bad = R"({"event":"updateVariable","name":"bad","type":"nil"})";
  const std::string odd = R"({"event":"updateVariable","name":"odd","type":"nil"})";
  const std::string good = R"({"event":"updateVariable","name":"ok","type":"nil"})";
  EXPECT_EQ(conn.parseEvent(bad), -1);
  EXPECT_EQ(conn.parseEvent(odd), -1);
  EXPECT_EQ(conn.parseEvent(good), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"bad=nil", "odd=nil", "ok=nil"}));
  EXPECT_EQ(records.texts(),
            (std::vector<std::string>{"Parse json string |" + bad + "| FAILED:callback failed",
                                      "Parse json string |" + odd + "| FAILED:unknown exception"}));
}

TEST(ScriptWriterText, OperationsChainAndWriteTheirText) {
  // The concrete writer provides text(), while w is the interface type that a send callback
  // receives.
  kesh::vorn_sdk::detail::ScriptWriter writer;
  ScriptWriter& w = writer;
  // Has no terminating NUL, so an append that looked for one would read past the array.
  const char unterminated[3] = {'x', 'y', 'z'};
  // Returning the same object is what allows chaining, hence the address comparison. The whole
  // chain adds only "L\nend\n" to the text.
  EXPECT_EQ(&w.append("L")
                 .moveJoint()
                 .moveLine()
                 .ifCondition()
                 .elseCondition()
                 .elseIfCondition()
                 .whileCondition()
                 .end(),
            &w);
  EXPECT_EQ(&w.append("abc", 2), &w);
  // Exactly count bytes, NULs included.
  w.append("def", 0).append(nullptr, 5).append("g\0h", 3).append(unterminated, 3);
  // The length is given because the text contains a NUL, which would otherwise cut the expected
  // string short. It is 6 bytes for the chain, 2 for "ab", 3 for "g\0h" and 3 for "xyz"; a count
  // of 0 and a null pointer add nothing.
  EXPECT_EQ(writer.text(), std::string("L\nend\nabg\0hxyz", 14));
}

TEST(ScriptClientState, NewClientRefusesEverything) {
  Records records;
  // Counts are compared with this starting level, so receive threads that already exist do not
  // disturb the test.
  const int before = receiveThreads();
  {
    ScriptClient client;
    client.setLogHandler(records.handler());
    ASSERT_TRUE(waitReceiveThreads(before + 1));  // named by the thread itself
    EXPECT_FALSE(client.hasConnected());
    EXPECT_FALSE(client.hasLogined());
    // Calls that need a connection return -1, while logout, disconnect and subscribing a null
    // callback return 0 without one.
    EXPECT_EQ(client.login("u", "p"), -1);
    EXPECT_EQ(client.sendString("a"), -1);
    EXPECT_EQ(client.sendFile("/nonexistent"), -1);
    EXPECT_EQ(client.send("f", [](ScriptWriter&) { return 0; }), -1);
    EXPECT_EQ(client.logout(), 0);
    EXPECT_EQ(client.disconnect(), 0);
    EXPECT_EQ(client.subscribeVariableUpdate(nullptr), 0);
    EXPECT_EQ(client.subscribeScriptError(nullptr), 0);
    EXPECT_EQ(client.subscribeScriptError2(nullptr), 0);
    // Drops what the calls above have logged, so that only the destructor's record remains to be
    // compared.
    records.clear();
  }
  // Destruction: one record, and the thread has ended.
  EXPECT_EQ(records.texts(), std::vector<std::string>{"Script Tcp Client logout"});
  // Checked without polling: the receive thread must be gone by the time the destructor returns.
  EXPECT_EQ(receiveThreads(), before);
}

TEST(ScriptClientEndToEnd, EventsReachTheCallbacksInOrderOnTheReceiveThread) {
  SimProcess sim;
  Records records;
  // Filled on the receive thread and read here, so it has to be a list that can be waited on, not
  // a plain vector.
  WaitList<std::string> calls;
  ScriptClient client;
  client.setLogHandler(records.handler());
  client.subscribeVariableUpdate([&](const std::string& name, const std::string& value) {
    // Throws before anything is pushed, so the bad event leaves a record but no entry in calls.
    if (name == "bad") throw std::runtime_error("callback failed");
    calls.push("var:" + name + "=" + value + "@" + threadName());
  });
  client.subscribeScriptError2([&](const std::string& data, const std::string& traceback) {
    calls.push("err2:" + data + "|" + traceback + "@" + threadName());
  });
  ASSERT_EQ(client.connect("127.0.0.1", sim.scriptPort()), 0);
  // connect can succeed before the server has accepted the connection, so wait until the simulator
  // counts it before sending events.
  ASSERT_TRUE(zudiro_test::waitScriptConnections(sim, 1));
  ASSERT_EQ(client.login("u", "p"), 0);

  zudiro_test::sendBatch(sim,
                         {R"({"event":"updateVariable","name":"v","type":"number","value":1.5})",
                          R"({"event":"updateVariable","name":"bad","type":"nil"})",
                          R"({"event":"error","data":"boom","traceback":"line 3"})"});
  // Two, not three: the middle event throws. Since events are handled in order, its record has
  // been written by the time the last callback runs.
  ASSERT_TRUE(calls.waitCount(2));
  EXPECT_EQ(calls.items(), (std::vector<std::string>{"var:v=1.5@vorn_script_tcp",
                                                     R"(err2:"boom"|"line 3"@vorn_script_tcp)"}));
  EXPECT_EQ(records.count("Parse json string |"), 1);

  EXPECT_EQ(client.send("N",
                        [](ScriptWriter& w) {
                          w.append("L").moveJoint().end();
                          return 0;
                        }),
            0);
  ASSERT_TRUE(zudiro_test::waitScripts(sim, 1));
  // The first "end" comes from the callback's own end(), the second closes the function that send
  // opens with "def N()".
  EXPECT_EQ(zudiro_test::scriptsReceived(sim).raw, "def N() \nL\nend\nend\n" + T);
}

// Released by its own callback: nothing more is delivered, the thread ends
// by itself, and no record reaches the handler once the destructor has
// returned.
TEST(ScriptClientEndToEnd, ReleasedByItsOwnCallback) {
  SimProcess sim;
  Records records;
  WaitList<std::string> calls;
  // Atomic because the receive thread sets it while the log handler may read it on another thread.
  std::atomic<bool> released{false};
  WaitList<std::string> late;  // records after the destructor returned
  const int before = receiveThreads();
  auto client = std::make_unique<ScriptClient>();
  auto keep = records.handler();
  client->setLogHandler([&](int level, const char* file, int line, const std::string& text) {
    // released is set only after the destructor has returned, so records written during
    // destruction are kept but not counted as late.
    if (released) late.push(text);
    keep(level, file, line, text);
  });
  client->subscribeVariableUpdate([&](const std::string& name, const std::string&) {
    calls.push(name);
    // A thread cannot join itself, so destruction from here has to leave the receive thread to
    // finish alone. The test does not touch client again after sending the batch, as this thread
    // may be resetting it.
    client.reset();  // the last owner, on the receive thread
    released = true;
  });
  ASSERT_EQ(client->connect("127.0.0.1", sim.scriptPort()), 0);
  ASSERT_TRUE(zudiro_test::waitScriptConnections(sim, 1));
  ASSERT_EQ(client->login("u", "p"), 0);
  // Both events travel in one batch, so the second is already on its way when the first one's
  // callback releases the client.
  zudiro_test::sendBatch(sim, {R"({"event":"updateVariable","name":"a","type":"nil"})",
                               R"({"event":"updateVariable","name":"b","type":"nil"})"});
  ASSERT_TRUE(calls.waitCount(1));
  // Waiting for the thread to end comes first: only then is it certain that "b" will not arrive
  // later and that the record counts are final.
  EXPECT_TRUE(waitReceiveThreads(before));
  // Nothing is delivered to a released client.
  EXPECT_EQ(calls.items(), std::vector<std::string>{"a"});
  EXPECT_EQ(records.count("Script Tcp Client logout"), 1);
  EXPECT_EQ(records.count("SCRIPT Tcp client disconnected."), 1);
  EXPECT_TRUE(late.items().empty()) << ::testing::PrintToString(late.items());
}

}  // namespace test_script_client
