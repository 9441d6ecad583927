// The robot service's board IO: names, listings, reads and writes, against
// the simulator (counts and masks scripted).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/service_interface.h"
#include "tests/support/service_support.h"

namespace test_service_board_io {

namespace ns = vorn_robot_namespace;
using nlohmann::json;

namespace {

using zudiro_test::serviceLines;
using zudiro_test::serviceOutput;
using Strings = std::vector<std::string>;

// Checks how the service turns an IO kind plus a name or address into IoControl requests, and how
// replies and failures come back as return codes, values and stderr lines. A test sets standing
// replies with answer(), makes service calls, then inspects the recorded requests through calls()
// and indices(). forget() separates the cases, since the recording otherwise accumulates over a
// test. Output values start at -5, which no scripted reply produces, so an untouched value can be
// told from one that was read.
std::string io(const std::string& method) { return "rob1.IoControl." + method; }

// Casts any int, so the tests can also pass kinds the service refuses, such as -3 or 8.
ns::RobotIoType kind(int k) { return static_cast<ns::RobotIoType>(k); }

class ServiceBoardIo : public zudiro_test::LoggedInService {
 protected:
  // Sets a reply that holds for repeated calls until it is replaced, unlike sim.script, whose
  // replies are used one after another.
  void answer(const std::string& method, const json& result) {
    sim.setAction(io(method), {{"result", result}});
  }
  // Drops the recorded requests but keeps the replies set by answer(); the loops below set their
  // replies once and rely on that.
  void forget() { sim.command({{"cmd", "clear"}}); }
  // The IoControl methods of the recorded requests, without the prefix.
  Strings calls() {
    // Cuts by length without comparing the prefix, so the recording may hold only IoControl
    // requests when this is called; substr throws for a method name shorter than the prefix.
    Strings out;
    for (const auto& m : methods()) out.push_back(m.substr(std::string("rob1.IoControl.").size()));
    return out;
  }
  // The "index" parameters of the recorded requests of a method.
  std::vector<int> indices(const std::string& method) {
    // Keeps the order of sending, so a test can check the sequence as well as the values. A
    // matching request must carry an integer index, or the JSON conversion throws.
    std::vector<int> out;
    for (auto& r : sim.requests()) {
      if (r["method"] == io(method)) out.push_back(r["json"]["params"]["index"]);
    }
    return out;
  }
};

struct Entry {
  std::string name;
  int address;
};

// Compares a run of entries starting at from, so one list can hold several kinds back to back.
// Entries after the run are not looked at; callers that care about the total check the size
// themselves.
void expectEntries(const std::vector<ns::RobotIoDesc>& list, std::size_t from, int type,
                   const std::vector<Entry>& expected, double value) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  ASSERT_GE(list.size(), from + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ns::RobotIoDesc& d = list[from + i];
    EXPECT_EQ(d.name, expected[i].name) << i;
    EXPECT_EQ(d.address, expected[i].address) << d.name;
    EXPECT_EQ(d.type, type) << d.name;
    // Compared exactly, which works because the expected values have exact binary forms. A plain
    // configuration listing leaves -1.0 here, a status listing starts from 0.0.
    EXPECT_EQ(d.value, value) << d.name;
    // The whole label array must be zero, not just its first byte.
    EXPECT_TRUE(std::all_of(d.label, d.label + sizeof d.label, [](char c) { return c == 0; }));
  }
}

TEST_F(ServiceBoardIo, ListingNamesAndAddresses) {
  // Both SI and SO entries take their number from this one count: 18 of each.
  answer("getConfigurableDigitalOutputNum", 18);
  answer("getStaticLinkInputNum", 16);
  answer("getStandardDigitalInputNum", 3);
  answer("getStandardDigitalOutputNum", 3);
  answer("getStandardAnalogInputNum", 3);
  answer("getStandardAnalogOutputNum", 4);
  std::vector<ns::RobotIoDesc> list(1);
  list[0].address = 1234;  // an earlier entry stays first
  EXPECT_EQ(service->robotServiceGetBoardIOConfig(
                {kind(0), kind(1), kind(4), kind(5), kind(6), kind(7)}, list),
            0);
  // The sizes give the offsets used below: kind 0 has 18 + 16 = 34 entries from 1, kind 1 has 18 +
  // 12 = 30 from 35, and the others start at 65, 68, 71 and 74.
  ASSERT_EQ(list.size(), 1u + 34 + 30 + 3 + 3 + 3 + 4);
  EXPECT_EQ(list[0].address, 1234);

  // The digits run in eights at first: position 7 is "07" and position 8 is "10". There is no
  // third group, so positions 16 and 17 continue as "18" and "19".
  const Strings digits = {"00", "01", "02", "03", "04", "05", "06", "07", "10",
                          "11", "12", "13", "14", "15", "16", "17", "18", "19"};
  std::vector<Entry> kind0, kind1;
  for (int i = 0; i < 18; ++i) kind0.push_back({"SI" + digits[i], i});
  for (int i = 0; i < 18; ++i) kind1.push_back({"SO" + digits[i], i});
  const Strings staticIn = {"CI00", "CI01", "CI02", "CI03", "CI10", "CI11", "CI12", "CI13",
                            "LI00", "LI01", "LI02", "LI03", "LI04", "LI05", "F1",   "F2"};
  // Static-link addresses start at 16 whatever the configurable count is. With 18 configurable
  // points, SI18 and CI00 both carry address 16.
  for (int i = 0; i < 16; ++i) kind0.push_back({staticIn[i], 16 + i});
  const Strings staticOut = {"CO00", "CO01", "CO02", "CO03", "CO10", "CO11",
                             "CO12", "CO13", "LO00", "LO01", "LO02", "LO03"};
  for (int i = 0; i < 12; ++i) kind1.push_back({staticOut[i], 16 + i});
  expectEntries(list, 1, 0, kind0, -1.0);
  expectEntries(list, 35, 1, kind1, -1.0);
  expectEntries(list, 65, 4, {{"U_DI_00", 0}, {"U_DI_01", 1}, {"U_DI_02", 2}}, -1.0);
  expectEntries(list, 68, 5, {{"U_DO_00", 0}, {"U_DO_01", 1}, {"U_DO_02", 2}}, -1.0);
  expectEntries(list, 71, 6, {{"VI0", 0}, {"VI1", 1}, {"VI2", 2}}, -1.0);
  // The four analog outputs share one address range but two name series, so the digit in VO0
  // starts again at 0 while its address is 2.
  expectEntries(list, 74, 7, {{"CO0", 0}, {"CO1", 1}, {"VO0", 2}, {"VO1", 3}}, -1.0);

  // n entries cost n + 1 count requests; kind 1's last twelve none.
  const Strings c = calls();
  // Kinds 0 and 1 each walk 18 entries and ask once more to find the end, hence 19 requests
  // apiece.
  EXPECT_EQ(std::count(c.begin(), c.end(), "getConfigurableDigitalOutputNum"), 2 * 19);
  EXPECT_EQ(std::count(c.begin(), c.end(), "getStaticLinkInputNum"), 17);
  EXPECT_EQ(std::count(c.begin(), c.end(), "getStandardAnalogOutputNum"), 5);
  EXPECT_EQ(std::count(c.begin(), c.end(), "getConfigurableDigitalInputNum"), 0);
  // The parts add up to 72 requests, which leaves no room for a request of another kind, such as a
  // read of a value.
  EXPECT_EQ(c.size(), 2u * 19 + 17 + 4 + 4 + 4 + 5);
}

// The address a name gives, seen through the mask bit read (kinds 0 and 1,
// 16 configurable and 16 static-link points) or the index sent (kinds 4-7).
TEST_F(ServiceBoardIo, NameToAddress) {
  // With 16 configurable points the static-link group follows directly, so address 16 + n is bit n
  // of the static-link mask.
  for (const char* n : {"getConfigurableDigitalInputNum", "getConfigurableDigitalOutputNum",
                        "getStaticLinkInputNum", "getStaticLinkOutputNum"}) {
    answer(n, 16);
  }
  struct MaskRow {
    int kind;
    const char* name;
    const char* mask;
    int bit;
  };
  // SI and SO numbers from 10 up lose 2, so "08" and "10" both give bit 8 and "11" gives 9. In the
  // CI and CO names the first digit counts fours: CI13 is 4 + 3 = 7. LI and LO start at bit 8, so
  // LI05 is 13, and F1 and F2 take 14 and 15. The second letter is not checked (SX05), and a sign
  // or blank before a digit is accepted.
  const MaskRow maskRows[] = {
      {0, "SI05", "getConfigurableDigitalInputs", 5},
      {0, "SX05", "getConfigurableDigitalInputs", 5},
      {0, "SI08", "getConfigurableDigitalInputs", 8},
      {0, "SI10", "getConfigurableDigitalInputs", 8},
      {0, "SI11", "getConfigurableDigitalInputs", 9},
      {0, "SI+5", "getConfigurableDigitalInputs", 5},
      {0, "SI 7", "getConfigurableDigitalInputs", 7},
      {0, "CI00", "getStaticLinkInputs", 0},
      {0, "CI05", "getStaticLinkInputs", 5},
      {0, "CI13", "getStaticLinkInputs", 7},
      {0, "LI05", "getStaticLinkInputs", 13},
      {0, "F1", "getStaticLinkInputs", 14},
      {0, "F2", "getStaticLinkInputs", 15},
      {1, "SO03", "getConfigurableDigitalOutputs", 3},
      {1, "CO10", "getStaticLinkOutputs", 4},
      {1, "LO03", "getStaticLinkOutputs", 11},
  };
  // Each name is read twice, first with only its own bit set and then with every other bit set. A
  // read of a wrong bit fails in both rounds: for bit 5 the masks are 0x20 and 0xFFFFFFDF.
  for (const auto& r : maskRows) {
    double value = -5;
    answer(r.mask, std::uint32_t{1} << r.bit);
    EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(r.kind), std::string(r.name), value), 0);
    EXPECT_EQ(value, 1.0) << r.name;
    answer(r.mask, ~(std::uint32_t{1} << r.bit));
    forget();
    // value still holds 1.0 from the first round, so the 0.0 has to be written by this call.
    EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(r.kind), std::string(r.name), value), 0);
    EXPECT_EQ(value, 0.0) << r.name;
    const Strings c = calls();
    EXPECT_EQ(std::count(c.begin(), c.end(), r.mask), 1) << r.name;
  }

  // A count of 20 lies above all indices in the table, so no row is stopped by the range check.
  for (const char* n : {"getStandardDigitalInputNum", "getStandardDigitalOutputNum",
                        "getStandardAnalogInputNum", "getStandardAnalogOutputNum"}) {
    answer(n, 20);
  }
  // Digital replies arrive as booleans and come out as 1.0 or 0.0. The two analog replies differ,
  // so the value also shows which method was read.
  answer("getStandardDigitalInput", true);
  answer("getStandardDigitalOutput", false);
  answer("getStandardAnalogInput", 2.5);
  answer("getStandardAnalogOutput", 3.5);
  struct IndexRow {
    int kind;
    const char* name;
    const char* read;
    int index;
    double value;
  };
  // Digital names need seven characters, of which the last two form the number: 10 gives 8 and 11
  // gives 9, text without digits gives 0, and -1 passes through. For kind 7 a leading V adds 2, so
  // VO0 is index 2, while CO1 and AO1 are both 1.
  const IndexRow indexRows[] = {
      {4, "U_DI_03", "getStandardDigitalInput", 3, 1.0},
      {4, "U_DI_10", "getStandardDigitalInput", 8, 1.0},
      {4, "U_DI_xx", "getStandardDigitalInput", 0, 1.0},
      {4, "U_DI_-1", "getStandardDigitalInput", -1, 1.0},
      {5, "ABCDE11", "getStandardDigitalOutput", 9, 0.0},
      {6, "VI2", "getStandardAnalogInput", 2, 2.5},
      {7, "VO0", "getStandardAnalogOutput", 2, 3.5},
      {7, "CO1", "getStandardAnalogOutput", 1, 3.5},
      {7, "AO1", "getStandardAnalogOutput", 1, 3.5},
  };
  for (const auto& r : indexRows) {
    forget();
    double value = -5;
    EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(r.kind), std::string(r.name), value), 0);
    EXPECT_EQ(value, r.value) << r.name;
    // Equality with a one-element vector also proves that the value was read exactly once.
    EXPECT_EQ(indices(r.read), std::vector<int>{r.index}) << r.name;
  }

  // Refused names, and names that read nothing.
  struct NoReadRow {
    int kind;
    std::string name;
    int answer;
  };
  // Two outcomes are kept apart. For kinds 0 and 1 an unknown first letter answers 0 whatever the
  // length, so 0 does not prove that a value was read. An empty name, a known letter with the
  // wrong length (F10, SI5, L1) or an unsupported kind answers 10002.
  const NoReadRow noReadRows[] = {
      {0, "Q123", 0},     {0, "Q", 0},          {1, "X", 0},        {0, "F10", 10002},
      {0, "", 10002},     {1, "", 10002},       {0, "SI5", 10002},  {0, "CI000", 10002},
      {0, "L1", 10002},   {4, "U_DI_1", 10002}, {6, "VI10", 10002}, {7, "VO10", 10002},
      {2, "SI00", 10002}, {8, "SI00", 10002},
  };
  for (const auto& r : noReadRows) {
    forget();
    double value = -5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(r.kind), r.name, value), r.answer)
        << r.name;
    EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "") << r.name;
    EXPECT_EQ(value, -5) << r.name;
    // Not even a count is requested, so these names are settled before the controller is involved.
    EXPECT_TRUE(sim.requests().empty()) << r.name;
  }
}

TEST_F(ServiceBoardIo, ReadSequencesByAddress) {
  answer("getConfigurableDigitalInputNum", 16);
  answer("getConfigurableDigitalOutputNum", 16);
  // Four static-link points cover addresses 16 to 19, which makes 20 the first address past both
  // groups.
  answer("getStaticLinkInputNum", 4);
  answer("getStaticLinkOutputNum", 4);
  // 0x8 sets bit 3, and the 0x2 of the static-link masks sets bit 1, which is address 17.
  answer("getConfigurableDigitalInputs", 0x8);
  answer("getConfigurableDigitalOutputs", 0);
  answer("getStaticLinkInputs", 0x2);
  answer("getStaticLinkOutputs", 0x2);
  answer("getStandardDigitalInputNum", 3);
  answer("getStandardDigitalOutputNum", 3);
  answer("getStandardAnalogInputNum", 3);
  answer("getStandardAnalogOutputNum", 3);
  answer("getStandardDigitalInput", true);
  answer("getStandardDigitalOutput", true);
  answer("getStandardAnalogInput", -0.75);
  answer("getStandardAnalogOutput", 2.75);
  struct Row {
    int kind, address, answer;
    double value;
    Strings calls;
  };
  // An address inside the configurable group costs one count and one mask. Beyond it, that count
  // is asked again, then the static-link count, and the mask only if the address is in range. An
  // address past both groups still answers 0 and leaves the value alone, whereas for kinds 4 to 7
  // one at or above the count answers 10002. Unsupported kinds, down to the smallest int, are
  // refused without a request.
  const Row rows[] = {
      {0, 3, 0, 1.0, {"getConfigurableDigitalInputNum", "getConfigurableDigitalInputs"}},
      {1, 3, 0, 0.0, {"getConfigurableDigitalOutputNum", "getConfigurableDigitalOutputs"}},
      {0,
       17,
       0,
       1.0,
       {"getConfigurableDigitalInputNum", "getConfigurableDigitalInputNum", "getStaticLinkInputNum",
        "getStaticLinkInputs"}},
      {1,
       17,
       0,
       1.0,
       {"getConfigurableDigitalOutputNum", "getConfigurableDigitalOutputNum",
        "getStaticLinkOutputNum", "getStaticLinkOutputs"}},
      {0,
       20,
       0,
       -5,  // past both groups
       {"getConfigurableDigitalInputNum", "getConfigurableDigitalInputNum",
        "getStaticLinkInputNum"}},
      {0, -1, 0, -5, {"getConfigurableDigitalInputNum"}},  // no bit below 0
      {4, 2, 0, 1.0, {"getStandardDigitalInputNum", "getStandardDigitalInput"}},
      {5, 2, 0, 1.0, {"getStandardDigitalOutputNum", "getStandardDigitalOutput"}},
      {6, 0, 0, -0.75, {"getStandardAnalogInputNum", "getStandardAnalogInput"}},
      {7, -4, 0, 2.75, {"getStandardAnalogOutputNum", "getStandardAnalogOutput"}},
      {4, 3, 10002, -5, {"getStandardDigitalInputNum"}},
      {7, 9, 10002, -5, {"getStandardAnalogOutputNum"}},
      {2, 0, 10002, -5, {}},
      {3, 0, 10002, -5, {}},
      {8, 0, 10002, -5, {}},
      {-1, 0, 10002, -5, {}},
      {-2147483647 - 1, 0, 10002, -5, {}},
  };
  for (const auto& r : rows) {
    // The full call list is compared below, order included, so requests of an earlier row must be
    // gone.
    forget();
    double value = -5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(r.kind), r.address, value), r.answer)
        << r.kind << "/" << r.address;
    EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "");
    EXPECT_EQ(value, r.value) << r.kind << "/" << r.address;
    EXPECT_EQ(calls(), r.calls) << r.kind << "/" << r.address;
  }
  // A negative standard address goes to the controller as it is.
  forget();
  double value = 0;
  EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(7), -4, value), 0);
  EXPECT_EQ(indices("getStandardAnalogOutput"), std::vector<int>{-4});
}

// Bit indices outside the 32-bit masks read nothing and ask for no mask.
TEST_F(ServiceBoardIo, BitsOutsideTheMasks) {
  answer("getConfigurableDigitalInputNum", 8);
  answer("getStaticLinkInputNum", 4);
  // All bits are set in both masks, so a read of any bit would turn the -5 into 1.0.
  answer("getConfigurableDigitalInputs", 0xFFFFFFFFu);
  answer("getStaticLinkInputs", 0xFFFFFFFFu);
  // Address 10 is past the 8 configurable points and below 8 + 4, yet static-link points start at
  // 16, so it would be bit -6.
  for (int address : {10, -1, std::numeric_limits<int>::min()}) {
    forget();
    double value = -5;
    EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(0), address, value), 0) << address;
    EXPECT_EQ(value, -5) << address;
    const Strings c = calls();
    EXPECT_EQ(std::count(c.begin(), c.end(), "getConfigurableDigitalInputs"), 0) << address;
    EXPECT_EQ(std::count(c.begin(), c.end(), "getStaticLinkInputs"), 0) << address;
  }
  // A configurable count above 32: bits 32 and up do not exist.
  answer("getConfigurableDigitalInputNum", 40);
  forget();
  double value = -5;
  EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(0), 32, value), 0);
  EXPECT_EQ(value, -5);
  // Address 32 passes the count of 40 but stops before the mask request. This check has to come
  // before the next read, which adds requests of its own.
  EXPECT_EQ(calls(), Strings{"getConfigurableDigitalInputNum"});
  // Bit 31 is the highest one that can be read.
  EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(0), 31, value), 0);
  EXPECT_EQ(value, 1.0);
}

TEST_F(ServiceBoardIo, ListingFailuresAndBadKinds) {
  // The count fails on the third entry: two entries, nothing reported, the
  // next kind still listed.
  sim.script(io("getStandardDigitalInputNum"),
             json::array({{{"result", 5}},
                          {{"result", 5}},
                          {{"error", {{"code", -32001}, {"message", "gone"}}}}}));
  answer("getStandardDigitalOutputNum", 2);
  std::vector<ns::RobotIoDesc> list;
  testing::internal::CaptureStderr();
  // A failing count ends the kind just as a reached count does, so the caller gets 0 and a shorter
  // list.
  EXPECT_EQ(service->robotServiceGetBoardIOConfig({kind(4), kind(5)}, list), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "");
  expectEntries(list, 0, 4, {{"U_DI_00", 0}, {"U_DI_01", 1}}, -1.0);
  expectEntries(list, 2, 5, {{"U_DO_00", 0}, {"U_DO_01", 1}}, -1.0);
  EXPECT_EQ(list.size(), 4u);

  // A bad kind answers 10002 after the others are listed; duplicates twice.
  answer("getStandardDigitalInputNum", 1);
  list.clear();
  // Kind 4 gives one entry, kind 5 two and the second kind 4 one more, so the last entry, at index
  // 3, is of type 4 again.
  EXPECT_EQ(service->robotServiceGetBoardIOConfig({kind(4), kind(2), kind(5), kind(4)}, list),
            10002);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3].type, 4);
  list.clear();
  EXPECT_EQ(service->robotServiceGetBoardIOStatus(std::vector<ns::RobotIoType>{kind(-3)}, list),
            10002);
  // No kinds at all is a valid request that answers 0. The empty list checked next also shows that
  // the refused kind before it added nothing.
  EXPECT_EQ(service->robotServiceGetBoardIOConfig({}, list), 0);
  EXPECT_TRUE(list.empty());

  // A failing configurable count counts as 0; kind 1 still lists its twelve.
  forget();
  answer("getStaticLinkInputNum", 1);
  EXPECT_EQ(service->robotServiceGetBoardIOConfig({kind(0), kind(1)}, list), 0);
  // One static-link input from kind 0 and the twelve fixed outputs of kind 1.
  ASSERT_EQ(list.size(), 13u);
  // name is a char array; wrapping the literal in std::string makes this a comparison of text
  // instead of pointers.
  EXPECT_EQ(list[0].name, std::string("CI00"));
  EXPECT_EQ(list[12].name, std::string("LO03"));
}

TEST_F(ServiceBoardIo, StatusListingValues) {
  // Kind 1 with 16 configurable outputs and no static-link outputs: the
  // twelve fixed entries read nothing and keep 0.0.
  answer("getConfigurableDigitalOutputNum", 16);
  answer("getStaticLinkOutputNum", 0);
  answer("getConfigurableDigitalOutputs", 0xFFFF);
  // All bits are set here, so a static-link output read by mistake would show 1.0 in place of 0.0.
  answer("getStaticLinkOutputs", 0xFFFFFFFFu);
  std::vector<ns::RobotIoDesc> list;
  EXPECT_EQ(service->robotServiceGetBoardIOStatus(std::vector<ns::RobotIoType>{kind(1)}, list), 0);
  // 16 configurable outputs plus the twelve fixed entries, which are listed even though the
  // static-link count is 0.
  ASSERT_EQ(list.size(), 28u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(list[i].value, 1.0) << list[i].name;
  for (int i = 16; i < 28; ++i) EXPECT_EQ(list[i].value, 0.0) << list[i].name;
  const Strings c = calls();
  EXPECT_EQ(std::count(c.begin(), c.end(), "getStaticLinkOutputs"), 0);

  // Kind 7: VO0 carries the reading of address 2.
  forget();
  answer("getStandardAnalogOutputNum", 4);
  // Four different readings, used in order, tie each entry to the request that filled it: 12.5 can
  // only come from the third read.
  sim.script(io("getStandardAnalogOutput"),
             json::array(
                 {{{"result", 10.5}}, {{"result", 11.5}}, {{"result", 12.5}}, {{"result", 13.5}}}));
  list.clear();
  EXPECT_EQ(service->robotServiceGetBoardIOStatus(std::vector<ns::RobotIoType>{kind(7)}, list), 0);
  expectEntries(list, 0, 7, {{"CO0", 0}}, 10.5);
  expectEntries(list, 2, 7, {{"VO0", 2}}, 12.5);
  expectEntries(list, 3, 7, {{"VO1", 3}}, 13.5);
  EXPECT_EQ(indices("getStandardAnalogOutput"), (std::vector<int>{0, 1, 2, 3}));
  // Per entry: the loop's count, the read's count, the read.
  EXPECT_EQ(calls().size(), 4u * 3 + 1);

  // Eleven analog inputs: VI10 does not fit the name rule and keeps 0.0.
  forget();
  // VI names must have three characters to be read back, so VI0 to VI9 are read and the
  // four-character VI10 is listed without a request.
  answer("getStandardAnalogInputNum", 11);
  answer("getStandardAnalogInput", 5.5);
  list.clear();
  EXPECT_EQ(service->robotServiceGetBoardIOStatus(std::vector<ns::RobotIoType>{kind(6)}, list), 0);
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list[9].value, 5.5);
  expectEntries(list, 10, 6, {{"VI10", 10}}, 0.0);
  EXPECT_EQ(indices("getStandardAnalogInput").size(), 10u);
}

TEST_F(ServiceBoardIo, Writes) {
  answer("setStandardDigitalOutput", 9);  // a non-zero answer still gives 0
  answer("setStandardAnalogOutput", 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A digital output is switched on by anything that differs from zero: 0.5 and NaN send true,
  // while 0.0 and -0.0 both send false.
  for (double v : {0.5, nan, 0.0, -0.0}) {
    EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(5), 3, v), 0);
  }
  // Writes by address have no range check, so a negative index is sent as it stands.
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(7), -2, 1.25), 0);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(5), std::string("U_DO_10"), 1.0), 0);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(7), std::string("VO1"), 2.0), 0);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(7), std::string("AO1"), 3.0), 0);
  auto reqs = sim.requests();
  // Nine was not asked for the counts here: eight writes make eight requests, with no count
  // request before them.
  ASSERT_EQ(reqs.size(), 8u);
  // In sending order. By name, U_DO_10 becomes index 8, VO1 becomes 3 and AO1 becomes 1, by the
  // same rules as for reading.
  const json params[] = {
      {{"index", 3}, {"value", true}},  {{"index", 3}, {"value", true}},
      {{"index", 3}, {"value", false}}, {{"index", 3}, {"value", false}},
      {{"index", -2}, {"value", 1.25}}, {{"index", 8}, {"value", true}},
      {{"index", 3}, {"value", 2.0}},   {{"index", 1}, {"value", 3.0}},
  };
  for (std::size_t i = 0; i < reqs.size(); ++i) {
    EXPECT_EQ(reqs[i]["method"],
              io(i == 4 || i >= 6 ? "setStandardAnalogOutput" : "setStandardDigitalOutput"))
        << i;
    EXPECT_EQ(reqs[i]["json"]["params"], params[i]) << i;
  }

  // Refused: other kinds, wrong name lengths; nothing sent, nothing printed.
  forget();
  testing::internal::CaptureStderr();
  // Only kinds 5 and 7 can be written; inputs and the kind 1 outputs are refused by address and by
  // name.
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(1), 0, 1.0), 10002);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(4), 0, 1.0), 10002);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(-7), 0, 1.0), 10002);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(1), std::string("SO00"), 1.0), 10002);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(5), std::string("U_DO_1"), 1.0), 10002);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(7), std::string("VO"), 1.0), 10002);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(7), std::string(""), 1.0), 10002);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "");
  EXPECT_TRUE(sim.requests().empty());

  // A remote failure of a write by address is mapped; by name it is not.
  sim.setAction(io("setStandardAnalogOutput"), {{"error", {{"code", -32005}, {"message", "x"}}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(7), 0, 1.0), 10008);
  EXPECT_EQ(service->robotServiceSetBoardIOStatus(kind(7), std::string("CO0"), 1.0), 0);
  // Two equal lines show that both writes reached the controller, although the one by name
  // returned 0.
  EXPECT_EQ(zudiro_test::serviceOutput(testing::internal::GetCapturedStderr()),
            "setStandardAnalogOutput--32005: x\nsetStandardAnalogOutput--32005: x\n");
}

TEST_F(ServiceBoardIo, TransportFailureDuringARead) {
  answer("getStandardDigitalInputNum", 4);
  // The count still gets its reply and the connection closes at the read itself. This gives 10007,
  // apart from the 10008 of an error reply.
  sim.setAction(io("getStandardDigitalInput"), {{"after", "close"}});
  double value = -5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(service->robotServiceGetBoardIOStatus(kind(4), 1, value), 10007);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(value, -5);
}

TEST_F(ServiceBoardIo, TransportFailureDuringAListing) {
  sim.script(io("getStandardDigitalInputNum"),
             json::array({{{"result", 5}}, {{"result", 5}}, {{"after", "close"}}}));
  std::vector<ns::RobotIoDesc> list;
  testing::internal::CaptureStderr();
  // The lost connection ends kind 4 after two entries, and kind 5 then adds none because its own
  // count fails too. The call still answers 0, so only the list shows the loss.
  EXPECT_EQ(service->robotServiceGetBoardIOConfig({kind(4), kind(5)}, list), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "");
  expectEntries(list, 0, 4, {{"U_DI_00", 0}, {"U_DI_01", 1}}, -1.0);
  EXPECT_EQ(list.size(), 2u);
}

TEST(ServiceBoardIoOffline, NeverLoggedIn) {
  ServiceInterface s;
  double value = -5;
  testing::internal::CaptureStderr();
  // By address a missing login answers 10004; by name the same failure is printed but the call
  // answers 0. The four calls print one line each.
  EXPECT_EQ(s.robotServiceGetBoardIOStatus(kind(4), 0, value), 10004);
  EXPECT_EQ(s.robotServiceSetBoardIOStatus(kind(5), 0, 1.0), 10004);
  EXPECT_EQ(s.robotServiceGetBoardIOStatus(kind(4), std::string("U_DI_00"), value), 0);
  EXPECT_EQ(s.robotServiceSetBoardIOStatus(kind(7), std::string("VO0"), 1.0), 0);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()), 4);
  EXPECT_EQ(value, -5);

  std::vector<ns::RobotIoDesc> list;
  testing::internal::CaptureStderr();
  // Failed counts are silent and count as 0, so kinds 0 and 4 add nothing and only the twelve
  // fixed entries of kind 1 remain.
  EXPECT_EQ(s.robotServiceGetBoardIOConfig({kind(0), kind(1), kind(4)}, list), 0);
  EXPECT_EQ(serviceOutput(testing::internal::GetCapturedStderr()), "");
  EXPECT_EQ(list.size(), 12u);
  list.clear();
  testing::internal::CaptureStderr();
  // Unlike the configuration listing, this one tries to read each entry, and each failed read
  // prints its line while the entry keeps 0.0.
  EXPECT_EQ(
      s.robotServiceGetBoardIOStatus(std::vector<ns::RobotIoType>{kind(0), kind(1), kind(7)}, list),
      0);
  EXPECT_EQ(serviceLines(testing::internal::GetCapturedStderr()),
            12);  // one per fixed entry's read
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list[0].name, std::string("CO00"));
  EXPECT_EQ(list[0].value, 0.0);
}

TEST(ServiceBoardIoRecords, Layout) {
  // The record is fixed byte for byte: type at 32, a 32-byte name from 36 to 68, the address up to
  // 72 and an 8-byte value ending at 80. Adding, resizing or moving a field shifts these offsets
  // and breaks code compiled against the old layout.
  EXPECT_EQ(sizeof(ns::RobotIoDesc), 80u);
  EXPECT_EQ(offsetof(ns::RobotIoDesc, type), 32u);
  EXPECT_EQ(offsetof(ns::RobotIoDesc, name), 36u);
  EXPECT_EQ(offsetof(ns::RobotIoDesc, address), 68u);
  EXPECT_EQ(offsetof(ns::RobotIoDesc, value), 72u);
  EXPECT_EQ(sizeof(ns::RobotIoType), 4u);
}

}  // namespace

}  // namespace test_service_board_io
