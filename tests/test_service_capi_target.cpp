// The rs_ functions of the moves to a target position and the rotate moves:
// handle and pointer checks before any request, the context's user frame in
// the moves to a position, and forwarding to the service.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_service/rs_api.h"
#include "tests/support/service_support.h"
#include "tests/support/target_moves_support.h"

namespace test_service_capi_target {

namespace ns = vorn_robot_namespace;
using nlohmann::json;
using Doubles = std::vector<double>;
using namespace zudiro_test::target_moves;

namespace {

// The context logs in to the simulator of the fixture (whose own service
// stays idle) and reads the fixture's request records.
class ServiceCapiTarget : public zudiro_test::LoggedInService {
 protected:
  void SetUp() override {
    LoggedInService::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // steps below would run against a fixture that is half set up.
    if (HasFatalFailure()) return;
    // Uninitializing first drops contexts an earlier test may have left, so the one created next
    // is the only one. The test of unknown handles relies on that.
    ASSERT_EQ(rs_uninitialize(), 0);
    ASSERT_EQ(rs_create_context(&handle), 0);
    ASSERT_EQ(rs_login(handle, "127.0.0.1", sim.basePort()), 0);
    answerTargetMoves(sim);
    // Removes the records of the login, so that a test can compare the whole list of requests. The
    // answers set just above stay in force.
    sim.command({{"cmd", "clear"}});
  }
  void TearDown() override { EXPECT_EQ(rs_uninitialize(), 0); }

  uint16_t handle = 0;
};

ns::CoordCalibrateByJointAngleAndTool userFrame() {
  // Value initialization zeroes the fields not set here, the tool's position among them.
  ns::CoordCalibrateByJointAngleAndTool f{};
  f.coordType = ns::UserFrame;
  for (int p = 0; p < 3; ++p) {
    for (int j = 0; j < 6; ++j) f.pointJointAngles[p][j] = kPoints[p][j];
  }
  // With w at 1 and the rest zero this is the identity rotation; the zeroed quaternion would be no
  // rotation at all.
  f.tool.orientation.w = 1.0;
  return f;
}

TEST_F(ServiceCapiTarget, UnknownHandlesAndNullPointersSendNothing) {
  const ns::Pos target{0.1, 0.2, 0.3};
  const ns::ToolInEndDesc tool{{0, 0, 0}, {1, 0, 0, 0}};
  const ns::CoordCalibrateByJointAngleAndTool frame = userFrame();
  ns::wayPoint_S wp{};
  wp.orientation.w = 1.0;
  ns::wayPoint_S out{};
  const ns::Ori q{1, 0, 0, 0};
  const double axis[3] = {0, 0, 1};
  double axisOut[3] = {};
  // Every function with the pointers given (null ones replaced by nullptr).
  struct Args {
    // Bundling the pointers gives all the functions one call signature, so a single loop can run
    // them with any one pointer swapped for null.
    const ns::Pos* target;
    const ns::ToolInEndDesc* tool;
    const ns::wayPoint_S* wp;
    const ns::CoordCalibrateByJointAngleAndTool* frame;
    ns::wayPoint_S* out;
    const ns::Ori* q;
    const double* axis;
    double* axisOut;
  };
  // Aggregate initialization goes by position: the order here must stay that of the fields in
  // Args.
  const Args all{&target, &tool, &wp, &frame, &out, &q, axis, axisOut};
  using Call = std::function<int(uint16_t, const Args&)>;
  const struct {
    const char* name;
    Call call;
  } functions[] = {
      {"move_joint_to",
       [](uint16_t h, const Args& a) { return rs_move_joint_to(h, a.target, a.tool, true); }},
      {"move_line_to",
       [](uint16_t h, const Args& a) { return rs_move_line_to(h, a.target, a.tool, true); }},
      {"target_waypoint",
       [](uint16_t h, const Args& a) {
         return rs_get_target_waypoint_by_position(h, a.wp, a.frame, a.target, a.tool, a.out);
       }},
      {"move_rotate",
       [](uint16_t h, const Args& a) { return rs_move_rotate(h, a.frame, a.axis, 0.5, true); }},
      {"rotate_target",
       [](uint16_t h, const Args& a) {
         return rs_get_rotate_target_waypiont(h, a.wp, a.axis, 0.5, a.out);
       }},
      {"rotate_to_waypoint",
       [](uint16_t h, const Args& a) { return rs_move_rotate_to_waypoint(h, a.wp, true); }},
      {"rotate_axis",
       [](uint16_t h, const Args& a) {
         return rs_get_rotateaxis_user_to_Base(h, a.q, a.axis, a.axisOut);
       }},
  };
  // The sum is an int, and the cast brings it back to the handle's 16 bits, wrapping to 0 after
  // 65535. With a single context created, the neighbouring number belongs to none.
  const uint16_t unknown = static_cast<uint16_t>(handle + 1);
  // All pointers are valid here, so 1002 can only come from the handle.
  for (const auto& f : functions) EXPECT_EQ(f.call(unknown, all), 1002) << f.name;

  // One pointer null at a time: each that a function takes answers 1003.
  const std::function<void(Args&)> nulls[] = {
      [](Args& a) { a.target = nullptr; }, [](Args& a) { a.tool = nullptr; },
      [](Args& a) { a.wp = nullptr; },     [](Args& a) { a.frame = nullptr; },
      [](Args& a) { a.out = nullptr; },    [](Args& a) { a.q = nullptr; },
      [](Args& a) { a.axis = nullptr; },   [](Args& a) { a.axisOut = nullptr; },
  };
  // Row i belongs to functions[i], and its numbers index nulls. Row 3, {3, 6}, says that
  // move_rotate takes the frame and the axis. Reordering either table means changing these rows
  // too.
  const std::vector<std::vector<int>> takes = {{0, 1},    {0, 1}, {2, 3, 0, 1, 4}, {3, 6},
                                               {2, 6, 4}, {2},    {5, 6, 7}};
  for (size_t i = 0; i < takes.size(); ++i) {
    for (int n : takes[i]) {
      // A fresh copy each time keeps the nulls from adding up, so 1003 is due to this one pointer.
      Args a = all;
      nulls[n](a);
      EXPECT_EQ(functions[i].call(handle, a), 1003) << functions[i].name << " pointer " << n;
    }
  }
  // Covers both loops: neither a refused handle nor a refused pointer got as far as a request.
  EXPECT_TRUE(sim.requests().empty()) << sim.requests().dump();
  // The outputs still hold their initial zeros, so a refused call does not write a result.
  EXPECT_EQ(axisOut[0], 0.0);
  EXPECT_EQ(out.orientation.w, 0.0);
}

TEST_F(ServiceCapiTarget, MovesToAPositionTakeTheContextFrame) {
  const ns::Pos target{0.1, 0.2, 0.0};
  const ns::ToolInEndDesc tool{{0, 0, 0}, {1, 0, 0, 0}};
  // The requests each move to a position makes first, whatever the frame. The expected lists below
  // are this prefix plus a tail.
  const std::vector<std::string> search = {kTcpPose, kJoints, kRpyToQuat};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = search;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // The user frame: the target placed in it, the frame computed twice.
  const ns::CoordCalibrateByJointAngleAndTool user = userFrame();
  // No clear follows, so the exact list below also shows that storing the frame sends nothing
  // itself.
  ASSERT_EQ(rs_set_user_coord(handle, &user), 0);
  EXPECT_EQ(rs_move_joint_to(handle, &target, &tool, false), 0);
  // Six kFk requests are three points for each of the two times the frame is computed. They come
  // after the search and before kIk, which needs the target already placed.
  EXPECT_EQ(methods(), with({kFk, kFk, kFk, kFk, kFk, kFk, kTcpOffset, kIk, kMoveJoint}));
  const Doubles inFrame = params(kIk).at(0)["pose"].get<Doubles>();
  // The tolerance is wider than for the base frame below, because the frame is computed from the
  // answers for its points.
  EXPECT_NEAR(inFrame[0], -0.1, 1e-7);
  EXPECT_NEAR(inFrame[1], 0.3, 1e-7);
  EXPECT_NEAR(inFrame[2], 0.3, 1e-7);
  // The joints found by kIk go into the move unchanged.
  EXPECT_EQ(params(kMoveJoint).at(0)["q"], json(kIkJoints));

  // Back to the base frame: the target as it is, no frame computed.
  sim.command({{"cmd", "clear"}});
  ASSERT_EQ(rs_set_base_coord(handle), 0);
  EXPECT_EQ(rs_move_joint_to(handle, &target, &tool, false), 0);
  EXPECT_EQ(methods(), with({kTcpOffset, kIk, kMoveJoint}));
  const Doubles inBase = params(kIk).at(0)["pose"].get<Doubles>();
  EXPECT_NEAR(inBase[0], 0.1, 1e-12);
  EXPECT_NEAR(inBase[1], 0.2, 1e-12);
  EXPECT_NEAR(inBase[2], 0.0, 1e-12);

  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(rs_move_line_to(handle, &target, &tool, false), 0);
  // A line move is sent as a pose, so the joints from kIk pass through one more kFk, whose answer
  // becomes the pose of the move.
  EXPECT_EQ(methods(), with({kTcpOffset, kIk, kFk, kMoveLine}));
  EXPECT_EQ(params(kMoveLine).at(0)["pose"], json(kIkPose));

  // An end frame is refused after the search, without a move.
  ns::CoordCalibrateByJointAngleAndTool end = user;
  end.coordType = ns::EndFrame;
  // Setting the frame succeeds even with this type; the refusal comes only when a move uses it.
  ASSERT_EQ(rs_set_user_coord(handle, &end), 0);
  sim.command({{"cmd", "clear"}});
  EXPECT_EQ(rs_move_line_to(handle, &target, &tool, true), 10002);
  EXPECT_EQ(methods(), search);
}

TEST_F(ServiceCapiTarget, RotateFunctionsForward) {
  const double z[3] = {0, 0, 1};
  // The points stay zero: for this type the rotation makes no kFk request, so they are not turned
  // into a frame.
  ns::CoordCalibrateByJointAngleAndTool tool{};
  tool.coordType = ns::EndFrame;
  sim.setAction(kMoveLine, {{"result", 3}});  // returned as it is
  EXPECT_EQ(rs_move_rotate(handle, &tool, z, 0.5, true), 3);
  EXPECT_EQ(methods(), (std::vector<std::string>{kTcpPose, kPoseTrans, kMoveLine}));
  EXPECT_EQ(params(kPoseTrans).at(0)["pose_from"], json(kTcp));  // the tool's own axes
  EXPECT_EQ(params(kMoveLine).at(0)["pose"], json(Doubles{0.3, -0.2, 0.5, 0.4, 0.5, 0.6}));

  // The answer of 3 would otherwise persist, as clearing the records does not reset it.
  sim.setAction(kMoveLine, {{"result", 0}});
  sim.command({{"cmd", "clear"}});
  // Only the joints are filled in. The pose of the move comes from kFk, not from the zero position
  // held here.
  ns::wayPoint_S wp{};
  for (int i = 0; i < 6; ++i) wp.jointAngles[i] = kIkJoints[i];
  EXPECT_EQ(rs_move_rotate_to_waypoint(handle, &wp, false), 0);
  EXPECT_EQ(methods(), (std::vector<std::string>{kFk, kMoveLine}));
  EXPECT_EQ(params(kMoveLine).at(0)["pose"], json(kIkPose));

  sim.command({{"cmd", "clear"}});
  ns::wayPoint_S start{};
  start.orientation.w = 1.0;
  for (int i = 0; i < 6; ++i) start.jointAngles[i] = kCurrent[i];
  const ns::CoordCalibrateByJointAngleAndTool base{0, 0, {}, {{0, 0, 0}, {1, 0, 0, 0}}};
  const ns::Pos target{0.4, 0.5, 0.6};
  const ns::ToolInEndDesc none{{0, 0, 0}, {1, 0, 0, 0}};
  ns::wayPoint_S found{};
  EXPECT_EQ(rs_get_target_waypoint_by_position(handle, &start, &base, &target, &none, &found), 0);
  // The start waypoint is passed in, so the three search requests are absent, and the base frame
  // needs no kFk.
  EXPECT_EQ(methods(), (std::vector<std::string>{kTcpOffset, kIk}));
  // A bytewise comparison: the joints must arrive without any rounding.
  EXPECT_EQ(std::memcmp(found.jointAngles, kIkJoints.data(), sizeof found.jointAngles), 0);
  EXPECT_NEAR(found.position.y, 0.5, 1e-12);

  // A quarter turn about z has w = cos 45° and z = sin 45°, both sqrt(0.5). It carries the x axis
  // to y: out[0] = 1 - 2 * 0.5 = 0 and out[1] = 2 * 0.5 = 1.
  const double h = std::sqrt(0.5);
  const ns::Ori quarter{h, 0, 0, h};
  const double x[3] = {1, 0, 0};
  double out[3] = {};
  EXPECT_EQ(rs_get_rotateaxis_user_to_Base(handle, &quarter, x, out), 0);
  EXPECT_NEAR(out[0], 0.0, 1e-12);
  EXPECT_NEAR(out[1], 1.0, 1e-12);
  ns::wayPoint_S turned{};
  EXPECT_EQ(rs_get_rotate_target_waypiont(handle, &start, z, 0.25, &turned), 0);
  EXPECT_EQ(turned.orientation.w, 0.25);
  EXPECT_EQ(turned.orientation.z, 1.0);
  // The last joint is still that of the start waypoint.
  EXPECT_EQ(turned.jointAngles[5], kCurrent[5]);
}

}  // namespace

}  // namespace test_service_capi_target
