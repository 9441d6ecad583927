// Name tables of the shared enums, the controller-message list reader, the
// real-time recipe object and the named-parameter pairs.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common_interface/json_forms.h"
#include "common_interface/type_def.h"

namespace test_enums_records {

using namespace kesh::common_interface;
using nlohmann::json;

// The Python module registers the enums by these kinds and bounds.
static_assert(std::is_same<std::underlying_type_t<TraceLevel>, unsigned int>::value, "");
// An unscoped enum converts to an integer implicitly and puts its names in the enclosing
// namespace, which is why the record tests below can write FATAL and WARNING without a qualifier.
// Making it scoped would stop them compiling.
static_assert(std::is_convertible<TraceLevel, unsigned int>::value, "TraceLevel is unscoped");
// A scoped enum has no implicit conversion to int, so a false result here pins the kind of the
// enum. Turning one of these into a plain enum breaks the build before a test can run.
static_assert(!std::is_convertible<RuntimeState, int>::value, "scoped");
static_assert(!std::is_convertible<SafetyModeType, int>::value, "scoped");
static_assert(!std::is_convertible<RobotModeType, int>::value, "scoped");
static_assert(!std::is_convertible<JointStateType, int>::value, "scoped");
static_assert(!std::is_convertible<JointServoModeType, int>::value, "scoped");
static_assert(!std::is_convertible<StandardInputAction, int>::value, "scoped");
static_assert(!std::is_convertible<StandardOutputRunState, int>::value, "scoped");
static_assert(std::is_same<std::underlying_type_t<StandardOutputRunState>, int>::value, "");
// Two pairs of names share the values 8 and 9. The enum value alone cannot tell which name was
// meant, so writing has to settle on one of them; the table test below relies on these equalities.
static_assert(StandardOutputRunState::InternalEmergencyStop ==
                  StandardOutputRunState::RobotEmergencyStop,
              "");
static_assert(StandardOutputRunState::ExternalEmergencyStop ==
                  StandardOutputRunState::SystemEmergencyStop,
              "");
// The value 4 exists in the enum but is left out of the name table in ReadAndWriteRules, which
// steps from 3 to 5. The later check that casts 4 to RuntimeState depends on this number.
static_assert(static_cast<int>(RuntimeState::Stepping) == 4, "");
static_assert(std::is_same<std::underlying_type_t<TaskFrameType>, unsigned int>::value, "");
static_assert(std::is_convertible<TaskFrameType, unsigned int>::value, "TaskFrameType is unscoped");
static_assert(!std::is_convertible<OperationalModeType, int>::value, "scoped");
static_assert(!std::is_convertible<RobotControlModeType, int>::value, "scoped");
static_assert(std::is_same<std::underlying_type_t<RobotControlModeType>, int>::value, "");

namespace {

using Reader = std::function<long long(const json&)>;
using Writer = std::function<json(long long)>;

// Wraps the JSON-to-enum conversion of one type in a common signature, so that tables for
// different enum types fit in one vector. The result is widened to long long, which holds the
// negative entries as well as the unsigned enums.
template <typename E>
Reader reads() {
  return [](const json& j) { return static_cast<long long>(j.get<E>()); };
}
// The reverse of reads(): casts the number to the enum and lets the enum's JSON conversion choose
// the name. The cast checks no range, which lets the tests pass numbers such as 99 that belong to
// no enumerator.
template <typename E>
Writer writes() {
  return [](long long v) { return json(static_cast<E>(v)); };
}

// One table as (name, value) in its order: every name reads as its value and
// every value writes its first name.
struct Table {
  // Used only as the trace label, so that a failed check inside the shared loop shows which enum
  // it belongs to.
  const char* enum_name;
  Reader read;
  Writer write;
  // Order carries meaning. Entry 0 is the fallback for unknown input in both directions, and where
  // a value occurs twice the earlier name is the one written. At least two entries are needed,
  // because the loop below also uses entry 1.
  std::vector<std::pair<const char*, long long>> pairs;
};

}  // namespace

// Runs one set of rules over the enum tables, then repeats selected cases with literal values, so
// that a mistake shared by the tables and the loop would still show. Lists of enum names come
// last.
TEST(EnumTables, ReadAndWriteRules) {
  const std::vector<Table> tables = {
      {"RuntimeState",
       reads<RuntimeState>(),
       writes<RuntimeState>(),
       {{"Running", 0},
        {"Retracting", 1},
        {"Pausing", 2},
        {"Paused", 3},
        {"Stopping", 5},
        {"Stopped", 6},
        {"Aborting", 7}}},
      {"SafetyModeType",
       reads<SafetyModeType>(),
       writes<SafetyModeType>(),
       {{"Undefined", 0},
        {"Normal", 1},
        {"ReducedMode", 2},
        {"Recovery", 3},
        {"Violation", 4},
        {"ProtectiveStop", 5},
        {"SafeguardStop", 6},
        {"SystemEmergencyStop", 7},
        {"RobotEmergencyStop", 8},
        {"Fault", 9}}},
      {"RobotModeType",
       reads<RobotModeType>(),
       writes<RobotModeType>(),
       {{"NoController", -1},
        {"Disconnected", 0},
        {"ConfirmSafety", 1},
        {"Booting", 2},
        {"PowerOff", 3},
        {"PowerOn", 4},
        {"Idle", 5},
        {"BrakeReleasing", 6},
        {"BackDrive", 7},
        {"Running", 8},
        {"Maintaince", 9},
        {"Error", 10}}},
      {"JointStateType",
       reads<JointStateType>(),
       writes<JointStateType>(),
       {{"Poweroff", 0}, {"Idle", 2}, {"Fault", 3}, {"Running", 4}, {"Bootload", 5}}},
      {"JointServoModeType",
       reads<JointServoModeType>(),
       writes<JointServoModeType>(),
       {{"Unknown", -1},
        {"Open", 0},
        {"Current", 1},
        {"Velocity", 2},
        {"Position", 3},
        {"Torque", 4}}},
      {"TraceLevel",
       reads<TraceLevel>(),
       writes<TraceLevel>(),
       {{"FATAL", 0}, {"ERROR", 1}, {"WARNING", 2}, {"INFO", 3}, {"DEBUG", 4}}},
      {"StandardInputAction",
       reads<StandardInputAction>(),
       writes<StandardInputAction>(),
       {{"Default", 0},
        {"Handguide", 1},
        {"PowerOn", 7},
        {"StartProgram", 3},
        {"StopProgram", 4},
        {"PauseProgram", 5},
        {"ResumeProgram", 9},
        {"SlowDown1", 10},
        {"SlowDown2", 11},
        {"SafeStop", 12},
        {"RunningGuard", 13},
        {"PowerOff", 8},
        {"MoveToFirstPoint", 14},
        {"PopupDismiss", 6},
        {"GoHome", 2}}},
      {"StandardOutputRunState",
       reads<StandardOutputRunState>(),
       writes<StandardOutputRunState>(),
       {{"None", 0},
        {"Handguiding", 6},
        {"PowerOn", 7},
        {"StopLow", 1},
        {"StopHigh", 2},
        {"RunningHigh", 3},
        {"PausedHigh", 4},
        {"AtHome", 5},
        {"InternalEmergencyStop", 8},
        {"ExternalEmergencyStop", 9},
        {"RobotEmergencyStop", 8},
        {"SystemEmergencyStop", 9}}},
      {"OperationalModeType",
       reads<OperationalModeType>(),
       writes<OperationalModeType>(),
       {{"Disabled", 0}, {"Automatic", 1}, {"Manual", 2}}},
      {"RobotControlModeType",
       reads<RobotControlModeType>(),
       writes<RobotControlModeType>(),
       {{"Unknown", 0},
        {"Position", 1},
        {"Speed", 2},
        {"Servo", 3},
        {"Freedrive", 4},
        {"Force", 5},
        {"Torque", 6},
        {"Collision", 7}}},
      {"TaskFrameType",
       reads<TaskFrameType>(),
       writes<TaskFrameType>(),
       {{"NONE", 0}, {"FRAME_FORCE", 2}, {"POINT_FORCE", 1}, {"MOTION_FORCE", 3}}},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.enum_name);
    // Values already met in this table. In StandardOutputRunState, 8 is first met as
    // "InternalEmergencyStop", so the later "RobotEmergencyStop" is checked for reading only:
    // writing 8 gives the earlier name.
    std::vector<long long> written;
    for (const auto& p : t.pairs) {
      EXPECT_EQ(t.read(p.first), p.second) << p.first;
      bool first = std::find(written.begin(), written.end(), p.second) == written.end();
      if (first) {
        EXPECT_EQ(t.write(p.second), std::string(p.first)) << p.second;
      }
      // Must come after the lookup above. Recorded earlier, a value would find itself, nothing
      // would count as first, and the write check would be skipped throughout.
      written.push_back(p.second);
    }
    // Anything that is no name of the table, of any JSON type, reads as the
    // first entry; a value outside the table writes the first name.
    for (const json& other :
         {json("nonsense"), json(""), json(nullptr), json(1), json(-1), json(true),
          json::array({t.pairs[1].first}), json::object({{t.pairs[1].first, 1}})}) {
      // The wrapped cases use entry 1 on purpose: a reader that unpacked the array or object would
      // return the second value instead of the first. Likewise, a reader taking plain numbers
      // would turn 1 into Retracting for RuntimeState, where 0 is expected.
      EXPECT_EQ(t.read(other), t.pairs[0].second) << other.dump();
    }
    // 99 lies above the values in these tables, the largest of which is 14.
    EXPECT_EQ(t.write(99), std::string(t.pairs[0].first));
  }

  // The quoted cases, spelled out.
  struct Case {
    Reader read;
    json in;
    long long out;
  };
  // Matching is by exact spelling. "Maintenance" reads as -1, the first RobotModeType entry,
  // because the table's key is "Maintaince", and "info" falls back to FATAL, which is 0, because
  // the TraceLevel keys are upper case.
  const std::vector<Case> readCases = {
      {reads<RuntimeState>(), "Stepping", 0},  // Stepping has no name
      {reads<RuntimeState>(), "running", 0},   // case matters
      {reads<RuntimeState>(), "Paused", 3},
      {reads<SafetyModeType>(), 5, 0},  // numbers are not names
      {reads<StandardOutputRunState>(), "RobotEmergencyStop", 8},
      {reads<StandardOutputRunState>(), "ExternalEmergencyStop", 9},
      {reads<RobotModeType>(), "Maintenance", -1},
      {reads<JointServoModeType>(), "position", -1},
      {reads<TraceLevel>(), "info", 0},
  };
  for (const auto& c : readCases) EXPECT_EQ(c.read(c.in), c.out) << c.in.dump();
  EXPECT_EQ(json(StandardOutputRunState::RobotEmergencyStop), "InternalEmergencyStop");
  EXPECT_EQ(json(StandardOutputRunState::SystemEmergencyStop), "ExternalEmergencyStop");
  EXPECT_EQ(json(static_cast<StandardOutputRunState>(42)), "None");
  EXPECT_EQ(json(StandardInputAction::MoveToFirstPoint), "MoveToFirstPoint");
  // 15 is one past MoveToFirstPoint, the largest value in the table, so it takes the first name.
  EXPECT_EQ(json(static_cast<StandardInputAction>(15)), "Default");
  EXPECT_EQ(json(static_cast<TraceLevel>(9)), "FATAL");
  EXPECT_EQ(json(static_cast<RuntimeState>(4)), "Running");  // read-only table, no name for 4

  // Lists of names: one entry per element, an array required.
  EXPECT_EQ(json::parse(R"(["Poweroff","Idle","nonsense",3])").get<std::vector<JointStateType>>(),
            (std::vector<JointStateType>{JointStateType::Poweroff, JointStateType::Idle,
                                         JointStateType::Poweroff, JointStateType::Poweroff}));
  // Inside a list a bad element falls back to the first entry, but a bad container throws.
  // ADD_FAILURE records the failure without throwing, so reaching it means the conversion returned
  // normally.
  try {
    json("Idle").get<std::vector<JointStateType>>();
    ADD_FAILURE() << "a string is not a list";
  } catch (const json::type_error& e) {
    EXPECT_STREQ(e.what(), "[json.exception.type_error.302] type must be array, but is string");
  }
}

// The overload chosen by the enum type supplies the key, "action" or "runstate", and the value
// follows the same naming rules as plain JSON conversion, including the fallback and the first
// name for shared values.
TEST(EnumTables, NamedParameters) {
  EXPECT_EQ(namedParameter(StandardInputAction::GoHome), (NamedParameter{"action", "GoHome"}));
  EXPECT_EQ(namedParameter(static_cast<StandardInputAction>(15)),
            (NamedParameter{"action", "Default"}));
  EXPECT_EQ(namedParameter(StandardOutputRunState::SystemEmergencyStop),
            (NamedParameter{"runstate", "ExternalEmergencyStop"}));
  EXPECT_EQ(namedParameter(static_cast<StandardOutputRunState>(-3)),
            (NamedParameter{"runstate", "None"}));
  // Ready to sit beside a call's other parameters.
  std::map<std::string, json> params{{"index", 2}, namedParameter(StandardOutputRunState::AtHome)};
  // The map sorts by key, so "index" comes before "runstate" whatever order the entries were given
  // in.
  EXPECT_EQ(json(params).dump(), R"({"index":2,"runstate":"AtHome"})");
}

// Guards the default member values. Without initialisers, the numeric fields of a
// default-constructed record would be indeterminate and these reads would be meaningless.
TEST(Records, NewRecordsAreZero) {
  RobotMsg m;
  EXPECT_EQ(m.timestamp, 0u);
  EXPECT_EQ(m.level, FATAL);
  EXPECT_EQ(m.code, 0);
  EXPECT_TRUE(m.source.empty());
  EXPECT_TRUE(m.args.empty());
  RtdeRecipe r;
  // Object keys come out in alphabetical order, not in order of declaration, and a zero frequency
  // keeps its decimal point because it is stored as a float.
  EXPECT_EQ(json(r).dump(),
            R"({"chanel":0,"frequency":0.0,"segments":[],"to_server":false,"trigger":0})");
}

TEST(Records, RobotMsgList) {
  const json good = json::parse(R"([
    {"timestamp":1700000000123,"level":"WARNING","code":7,"source":"rob1","args":["a","b"]},
    {"timestamp":-1,"level":3,"code":true,"source":"","args":[]},
    {"timestamp":2.9,"level":"warning","code":-4.7,"source":"s","args":[]}
  ])");
  auto list = good.get<std::vector<RobotMsg>>();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].timestamp, 1700000000123u);
  EXPECT_EQ(list[0].level, WARNING);
  EXPECT_EQ(list[0].code, 7);
  EXPECT_EQ(list[0].source, "rob1");
  EXPECT_EQ(list[0].args, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list[1].timestamp, UINT64_MAX);  // negative wraps, like the JSON library
  EXPECT_EQ(list[1].level, FATAL);           // a number is no level name
  EXPECT_EQ(list[1].code, 1);                // "code" takes booleans
  // Fractions are cut toward zero: 2.9 becomes 2 here, and -4.7 becomes -4 for the code below.
  EXPECT_EQ(list[2].timestamp, 2u);
  EXPECT_EQ(list[2].level, FATAL);
  EXPECT_EQ(list[2].code, -4);
  EXPECT_TRUE(json::array().get<std::vector<RobotMsg>>().empty());

  // The members of one valid message without the enclosing braces. It lets a case below put a good
  // element in front of a bad one.
  const std::string base = R"("timestamp":1,"level":"INFO","code":0,"source":"s","args":[])";
  struct Bad {
    std::string list;
    std::string what;
  };
  // Texts are compared whole, so they also fix the order of lookups: the message lacking both
  // "level" and "source" must complain about "level". An integer timestamp of -1 is accepted and
  // wraps, as shown above, while the fractional -1.5 is refused with a text of its own.
  const std::vector<Bad> bad = {
      {R"({"a":1})", "[json.exception.type_error.302] type must be array, but is object"},
      {"null", "[json.exception.type_error.302] type must be array, but is null"},
      {R"([{"timestamp":1,"level":"INFO","code":0,"args":[]}])",
       "[json.exception.out_of_range.403] key 'source' not found"},
      {R"([{"timestamp":1,"code":0,"args":[]}])",
       "[json.exception.out_of_range.403] key 'level' not found"},
      {"[{" + base + "}, 5]", "[json.exception.type_error.304] cannot use at() with number"},
      {R"([{"timestamp":true,"level":"INFO","code":0,"source":"s","args":[]}])",
       "[json.exception.type_error.302] type must be number, but is boolean"},
      {R"([{"timestamp":1,"level":"INFO","code":"7","source":"s","args":[]}])",
       "[json.exception.type_error.302] type must be number, but is string"},
      {R"([{"timestamp":1,"level":"INFO","code":0,"source":3,"args":[]}])",
       "[json.exception.type_error.302] type must be string, but is number"},
      {R"([{"timestamp":1,"level":"INFO","code":0,"source":"s","args":["x",1]}])",
       "[json.exception.type_error.302] type must be string, but is number"},
      // Outside the 64-bit range a float cannot be converted at all.
      {R"([{"timestamp":-1.5,"level":"INFO","code":0,"source":"s","args":[]}])",
       "number -1.5 does not fit an unsigned 64-bit integer"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.list);
    std::vector<RobotMsg> out{RobotMsg{}};  // untouched on failure
    out[0].source = "kept";
    try {
      // In the case with a good element followed by 5, the first message decodes before the second
      // fails. The seeded vector therefore shows whether results reach the target only once the
      // whole list has been read.
      json::parse(b.list).get_to(out);
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      // Caught as std::exception because the last case's text does not have the JSON library's
      // prefix, so the test does not assume the exception type.
      EXPECT_EQ(std::string(e.what()), b.what);
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].source, "kept");
  }
}

TEST(Records, RtdeRecipeObject) {
  RtdeRecipe r;
  r.to_server = true;
  r.chanel = 3;
  r.frequency = 50.0;
  r.trigger = 0;
  // Segment names are an ordered list. The second half of the test uses "b" before "a" to show
  // that the order is kept, although the object's own keys are sorted.
  r.segments = {"R1_actual_q"};
  EXPECT_EQ(
      json(r).dump(),
      R"({"chanel":3,"frequency":50.0,"segments":["R1_actual_q"],"to_server":true,"trigger":0})");
  r.frequency = 200;  // an integral rate still travels as a float
  r.segments = {"b", "a"};
  EXPECT_EQ(json(r).dump(),
            R"({"chanel":3,"frequency":200.0,"segments":["b","a"],"to_server":true,"trigger":0})");
}

}  // namespace test_enums_records
