// Circles and sampled paths, planes and boxes, payload combination.
//
// Reference values were computed with numpy and scipy.spatial.transform
// (Rotation.from_euler('ZYX', [rz, ry, rx]) for pose rotations, Slerp) from the
// inputs shown and pasted here with 17 significant digits:
// - circumcentres: c = p1 + ((|a|^2 b - |b|^2 a) x (a x b)) / (2 |a x b|^2),
//   a = p2 - p1, b = p3 - p1;
// - fourth points and arcs: the circle frame [ex, ey, n] built in numpy, arc
//   angles of its local coordinates, the mode-0 orientation as the matrix
//   R(p1) F^T Rz(a4) F and the mode-1 orientation as the Slerp midpoint;
// - box faces from the rotation columns, test points as pose + R * local;
// - payloads by the parallel-axis theorem I + m (|d|^2 E - d d^T), d = c - C.
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "robot_math/geometry.h"
#include "robot_math/robot_math.h"

namespace test_robot_math_geometry {

namespace rm = kesh::robot_math;
using Vec = std::vector<double>;
using Path = std::vector<Vec>;

namespace {

// Checks the geometry functions in three ways: against tables of reference values, against shapes
// whose answer can be worked out by hand, and with input that must be refused. Table rows are
// structs looped over with a trace label, and small helpers compare vectors, paths and rotations
// within a tolerance. How a refusal shows depends on the function: the circle functions leave
// their outputs as they were, while the path and plane functions return an empty vector. The tests
// share constants and no mutable state, so their order does not matter.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// Comparisons with NaN are false, so a check such as step <= 0 lets it through. The refusal tests
// use it to catch guards written that way.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Tolerance for the tabulated references; cases with simple numbers use tighter ones, down to
// exact equality.
constexpr double kRefTol = 1e-9;

// The size assertion stops the loop from reading past the shorter vector. It leaves this helper
// only, so the calling test carries on after a mismatch. A tolerance of 0 demands equal values,
// though -0 still passes for 0.
void expectNear(const Vec& actual, const Vec& expected, double tol) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tol) << i;
}

// Also checks the length of each point, so a path that returned six-value poses instead of
// positions would fail.
void expectPathNear(const Path& actual, const Path& expected, double tol) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "point " << i);
    expectNear(actual[i], expected[i], tol);
  }
}

// Compares matrices rather than angles because different angle triples can describe one rotation,
// for example yaw pi and -pi. The reference is read row by row: r(1, 2) is row_major[5].
void expectRotationNear(const Vec& rpy, const double* row_major, double tol) {
  const Eigen::Matrix3d r = rm::to_matrix({0, 0, 0, rpy[0], rpy[1], rpy[2]}).linear();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r(i, j), row_major[3 * i + j], tol) << "r" << i << j;
  }
}

// Six values with zero orientation, the length that the fourth-point and path functions require.
Vec at(double x, double y, double z) { return {x, y, z, 0, 0, 0}; }

// ---- Circles ----

struct CircumCase {
  // The points here are bare positions of three values, unlike the six-value poses of the
  // fourth-point cases.
  Vec p1, p2, p3, centre;
  double radius;
};

// The radius is the distance from the centre to p1. In the first row the difference is about
// (1.1647, 0.8476, -0.2939), whose length is 1.4701.
const CircumCase kCircumcentres[] = {
    {{1.129, 0.6859, -1.0505},
     {-1.2822, -0.6135, -1.3916},
     {-0.7543, -1.044, 0.1742},
     {-0.03566855035132188, -0.16168257020536547, -0.7565683220992127},
     1.470117300342716},
    {{1.6708, -0.2229, 1.0411},
     {0.3011, 0.0475, 0.6286},
     {1.7869, 1.6612, 0.8809},
     {1.1602123232191661, 0.7404206788724553, 0.7990602483728974},
     1.1168123152040574},
    {{-1.509, 1.6374, 0.8531},
     {-0.5868, -1.1145, 1.6563},
     {1.2627, -0.6387, 1.8513},
     {-0.007217770016916036, 0.6349319133199138, 1.3394456732752362},
     1.8699797445476622},
    {{0.7351, -1.8544, -0.4604},
     {-1.4317, -0.5832, 1.8709},
     {0.3823, -0.4168, -1.2645},
     {-0.43196242650245986, -0.702736390387708, 0.34609424729349453},
     1.827237463488674},
};

TEST(RobotMathGeometry, CircleCenterAgreesWithTheCircumcentre) {
  for (const CircumCase& c : kCircumcentres) {
    // The starting values are wrong in both length and content, so a result that was not written
    // could not pass.
    Vec centre = {9, 9, 9, 9, 9};  // resized to three
    double radius = -1;
    ASSERT_TRUE(rm::circleCenter(c.p1, c.p2, c.p3, centre, radius));
    expectNear(centre, c.centre, kRefTol);
    EXPECT_NEAR(radius, c.radius, kRefTol);
  }
  Vec centre;
  double radius = 0;
  // A right angle at p1 makes the side from p2 to p3 a diameter: the centre is its middle, (0.5,
  // 0.5, 0), and the radius is half of sqrt(2), which is sqrt(0.5).
  ASSERT_TRUE(rm::circleCenter({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, centre, radius));
  expectNear(centre, {0.5, 0.5, 0}, 1e-15);
  EXPECT_NEAR(radius, std::sqrt(0.5), 1e-15);
}

TEST(RobotMathGeometry, CircleCenterRefusesDegeneratePoints) {
  struct Case {
    const char* name;
    Vec p1, p2, p3;
  };
  // In the first four cases the chords from p1 are parallel or zero, so their cross product
  // vanishes and the circumcentre formula would divide by zero. The NaN case needs its own row,
  // since a test for a small cross product is false for NaN.
  const Case cases[] = {
      {"collinear", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
      {"p2 on p1", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}},
      {"p3 on p1", {1, 2, 3}, {0, 1, 0}, {1, 2, 3}},
      {"all on one point", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"NaN coordinate", {0, 0, 0}, {1, kNaN, 0}, {0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Two values and a radius of 6 serve as markers: a refusal must neither resize nor overwrite
    // them.
    Vec centre = {4, 5};
    double radius = 6;
    EXPECT_FALSE(rm::circleCenter(k.p1, k.p2, k.p3, centre, radius));
    EXPECT_EQ(centre, Vec({4, 5}));
    EXPECT_EQ(radius, 6);
  }
}

// Both modes share the position p4 and differ in orientation alone, hence one position and two
// matrices.
struct FourthPointCase {
  Vec p1, p2, p3;
  Vec p4;
  double mode0[9];  // R(p1) F^T Rz(a4) F, row-major
  double mode1[9];  // Slerp of R(p1), R(p3) at 0.5, row-major
};

// p4 is the middle of the arc that closes the circle from p3 back to p1, so it is equally far from
// both. In the first row the squared distance to either is about 1.0962.
const FourthPointCase kFourthPoints[] = {
    {{-0.4451, 0.4365, 0.834, 0.1433, 0.7465, 0.3929},
     {-0.1542, -0.633, 0.0015, 0.655, -0.5304, -0.2783},
     {0.6471, -0.2732, -0.0223, -0.9843, 0.9857, -0.7241},
     {0.5631659643641072, 0.5737532540801686, 0.5874825900476259},
     {0.6719646039176743, -0.055932664839309226, 0.7384680819681623, -0.7087580828947193,
      0.24060165875845246, 0.6631536939006548, -0.21476859875960774, -0.9690110313131913,
      0.12203307002685712},
     {0.5688900703687763, -0.1965036873783473, 0.7985927552153987, -0.03620133779908308,
      0.964110936151608, 0.26302008656075443, -0.8216164256983703, -0.1785396416474023,
      0.541359441945046}},
    {{0.4355, 0.5661, 0.6341, -0.2723, 0.071, 0.7308},
     {-0.5249, -0.4072, 0.2898, 0.1108, 0.41, 0.8596},
     {-0.5078, 0.4257, -0.4753, 0.8534, 0.3072, -0.5425},
     {0.12871636513529422, 0.9321021239704075, -0.11598599282275868},
     {-0.10655544707092646, -0.49577227247706346, -0.8618908228670517, 0.9837457467219828,
      0.07343827516377638, -0.1638631305308724, 0.1445345720093406, -0.8653419402663306,
      0.47988861614980916},
     {0.9979920157050082, -0.06009378217409036, 0.020016841236013466, 0.06333903467518043,
      0.9452309131753042, -0.3201978879758533, 0.0003213650122226245, 0.32082278304664363,
      0.9471391864993948}},
};

TEST(RobotMathGeometry, FourthPointAgreesWithTheCircleFrame) {
  for (const FourthPointCase& c : kFourthPoints) {
    for (int mode = 0; mode < 2; ++mode) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " p1 " << c.p1[0]);
      Vec out;
      ASSERT_EQ(rm::circleFourthPoint(c.p1, c.p2, c.p3, mode, out), 1);
      ASSERT_EQ(out.size(), 6u);
      // The output is the position followed by the three angles, so it is split at index 3 and the
      // angles are compared as a matrix.
      expectNear(Vec(out.begin(), out.begin() + 3), c.p4, kRefTol);
      expectRotationNear(Vec(out.begin() + 3, out.end()), mode == 0 ? c.mode0 : c.mode1, kRefTol);
    }
  }
}

// The points sit at 0, 90 and 180 degrees, which puts the fourth at 270 degrees, (0, -1, 0). Mode
// 0 turns the orientation of p1 along with the arc, and 270 degrees about z is reported as -pi/2.
// Mode 1 takes the halfway orientation of p1 and p3, both zero here.
TEST(RobotMathGeometry, FourthPointOfTheUnitCircle) {
  const Vec p1 = at(1, 0, 0), p2 = at(0, 1, 0), p3 = at(-1, 0, 0);
  Vec mode0, mode1;
  EXPECT_EQ(rm::circleFourthPoint(p1, p2, p3, 0, mode0), 1);
  expectNear(mode0, {0, -1, 0, 0, 0, -kHalfPi}, 1e-12);
  EXPECT_EQ(rm::circleFourthPoint(p1, p2, p3, 1, mode1), 1);
  expectNear(mode1, {0, -1, 0, 0, 0, 0}, 1e-12);

  // Another mode keeps the position it has appended and reports 0.
  Vec mode7;
  // A return of 0 therefore does not prove that out is unchanged: three values were added here,
  // whereas refused points add none.
  EXPECT_EQ(rm::circleFourthPoint(p1, p2, p3, 7, mode7), 0);
  expectNear(mode7, {0, -1, 0}, 1e-12);

  // out is extended, never cleared.
  Vec out = {42};
  // One marker plus two results of six values gives 13. Indices 1 to 6 hold the mode 1 pose and 7
  // to 12 the mode 0 pose, so a caller that reuses a vector must clear it first.
  EXPECT_EQ(rm::circleFourthPoint(p1, p2, p3, 1, out), 1);
  EXPECT_EQ(rm::circleFourthPoint(p1, p2, p3, 0, out), 1);
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(out[0], 42);
  expectNear(Vec(out.begin() + 1, out.begin() + 7), mode1, 1e-15);
  expectNear(Vec(out.begin() + 7, out.end()), mode0, 1e-15);

  // Equal orientations at p1 and p3 come back as they were.
  Vec same;
  // The angle between equal rotations is zero, where the sine form of Slerp would divide by zero.
  // p2 has a different orientation, which shows that it does not enter the mode 1 result.
  EXPECT_EQ(
      rm::circleFourthPoint({1, 0, 0, 0.3, -0.4, 1.2}, p2, {-1, 0, 0, 0.3, -0.4, 1.2}, 1, same), 1);
  expectNear(Vec(same.begin() + 3, same.end()), {0.3, -0.4, 1.2}, 1e-12);
}

// The circle frame of a vertical circle sits at pitch +-pi/2.
TEST(RobotMathGeometry, FourthPointOfAVerticalCircle) {
  Vec out;
  // The points go from the top through +x to the bottom, so the fourth is at -x. Only the position
  // is compared.
  EXPECT_EQ(rm::circleFourthPoint(at(0, 0, 1), at(1, 0, 0), at(0, 0, -1), 1, out), 1);
  expectNear(Vec(out.begin(), out.begin() + 3), {-1, 0, 0}, 1e-9);
}

TEST(RobotMathGeometry, FourthPointRefusesBadInputUntouched) {
  struct Case {
    const char* name;
    Vec p1, p2, p3;
  };
  // The length rows put the bad pose at p1 and at p3, one too short and one too long, so a check
  // of p1 alone or for a minimum length would not be enough.
  const Case cases[] = {
      {"five values", {1, 0, 0, 0, 0}, at(0, 1, 0), at(-1, 0, 0)},
      {"seven values", at(1, 0, 0), at(0, 1, 0), {-1, 0, 0, 0, 0, 0, 0}},
      {"collinear", at(0, 0, 0), at(1, 0, 0), at(2, 0, 0)},
      {"coincident", at(1, 0, 0), at(1, 0, 0), at(-1, 0, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Vec out = {3, 4};
    EXPECT_EQ(rm::circleFourthPoint(k.p1, k.p2, k.p3, 0, out), 0);
    EXPECT_EQ(out, Vec({3, 4}));
  }
}

// ---- Paths ----

TEST(RobotMathGeometry, LineSamples) {
  const Vec p1 = at(0, 0, 0), p2 = at(1, 0, 0);
  // The arguments are the first pose, the start distance, the second pose, the length cut off the
  // end, and the step. The end point appears once, although the last full step lands on it.
  expectPathNear(rm::pathMovel(p1, 0, p2, 0, 0.25),
                 {{0, 0, 0}, {0.25, 0, 0}, {0.5, 0, 0}, {0.75, 0, 0}, {1, 0, 0}}, 1e-15);
  // Samples run from 0.2 in steps of 0.25. After 0.7 the next would be 0.95, past the shortened
  // end at 0.9, so the end itself closes the path with a shorter step.
  expectPathNear(rm::pathMovel(p1, 0.2, p2, 0.1, 0.25),
                 {{0.2, 0, 0}, {0.45, 0, 0}, {0.7, 0, 0}, {0.9, 0, 0}}, 1e-15);
  // A start beyond the end still gives the end point.
  expectPathNear(rm::pathMovel(p1, 2, p2, 0.1, 0.25), {{0.9, 0, 0}}, 1e-15);
  // Along a 3-4-5 diagonal: distances 0, 2, 4, then the end at 5.
  expectPathNear(rm::pathMovel({1, 1, 1, 0.5, 0, 0}, 0, {4, 5, 1, 0, 0, 0}, 0, 2),
                 {{1, 1, 1}, {2.2, 2.6, 1}, {3.4, 4.2, 1}, {4, 5, 1}}, 1e-15);
  // Coincident ends give the start position, not NaN.
  EXPECT_EQ(rm::pathMovel({1, 2, 3, 0, 0, 0}, 0, {1, 2, 3, 1, 1, 1}, 0, 0.1), Path({{1, 2, 3}}));
}

// The refusal is an empty path rather than an exception, so callers have to test for it.
TEST(RobotMathGeometry, LineSamplingRefusesLoopsThatCannotEnd) {
  const Vec p1 = at(0, 0, 0), p2 = at(1, 0, 0);
  EXPECT_TRUE(rm::pathMovel(p1, 0, p2, 0, 0).empty());
  EXPECT_TRUE(rm::pathMovel(p1, 0, p2, 0, -0.1).empty());
  EXPECT_TRUE(rm::pathMovel(p1, 0, p2, 0, kNaN).empty());
  // 1.0 + 1e-17 == 1.0: the step never advances the distance.
  EXPECT_TRUE(rm::pathMovel(at(0, 0, 0), 1, at(2, 0, 0), 0, 1e-17).empty());
  // Adding a step to minus infinity gives minus infinity again, so the loop would never reach the
  // end.
  EXPECT_TRUE(rm::pathMovel(p1, -std::numeric_limits<double>::infinity(), p2, 0, 0.1).empty());
  EXPECT_TRUE(
      rm::pathMovel(p1, 0, at(std::numeric_limits<double>::infinity(), 0, 0), 0, 0.1).empty());
  EXPECT_TRUE(rm::pathMovel({0, 0, 0, 0, 0}, 0, p2, 0, 0.1).empty());
  // A step that advances but would ask for billions of points.
  EXPECT_TRUE(rm::pathMovel(p1, 0, p2, 0, 1e-12).empty());
  // A length of 1 in steps of 1e-5 makes 100000 intervals and so 100001 points. The check is a
  // lower bound because rounding in the summed distance may add a sample near the end.
  EXPECT_GE(rm::pathMovel(at(0, 0, 0), 0, at(1, 0, 0), 0, 1e-5).size(), 100001u);  // still allowed
}

TEST(RobotMathGeometry, ArcSamplesOfTheUnitCircle) {
  // Step is an angle here; start and endCut play no part.
  const Path path = rm::pathMovec(at(1, 0, 0), 0.7, at(0, 1, 0), at(-1, 0, 0), 0.3, 1.0);
  Path expected;
  // The arc ends at pi, and the last sample is at 3.0: unlike the line, the arc does not append
  // its end point, so a caller who needs p3 itself must add it.
  for (double phi : {0.0, 1.0, 2.0, 3.0}) expected.push_back({std::cos(phi), std::sin(phi), 0});
  expectPathNear(path, expected, 1e-12);
}

// p1 (0.2151, 0.4434, -0.0806), p2 (0.4818, -0.0292, -0.052),
// p3 (-0.6524, 0.1195, -0.9834); step 0.3 up to theta3 = 4.184761261044829.
const Path kArc = {
    {0.2151, 0.4434, -0.0806},
    {0.3515892200144568, 0.2732389261685243, -0.03476623273053352},
    {0.4502782009483506, 0.07337588538042694, -0.0350533196724051},
    {0.5023513500554336, -0.13833595217303502, -0.08143561620411438},
    {0.5031571280128898, -0.34298499857424725, -0.16976992991461454},
    {0.4526235570755886, -0.5222905640044604, -0.29216561964192356},
    {0.3552646506336903, -0.6602358163208107, -0.4376894429478122},
    {0.21977718984036845, -0.7444985169694935, -0.5933421901028685},
    {0.058263866052596314, -0.7675517298570526, -0.7452198647767141},
    {-0.11484781654291659, -0.7273361801345013, -0.8797556866206031},
    {-0.28409430690999193, -0.6274442030865457, -0.9849319713506954},
    {-0.4343573201227039, -0.4767988515194779, -1.0513536346934498},
    {-0.552214308731762, -0.28885682602908286, -1.0730874272828566},
    {-0.6271374589524386, -0.08040642801385278, -1.0481919341555987},
};

// With a step of 0.3 the last angle not above 4.1848 is 3.9, which gives 14 points. The arc is
// longer than half a turn, so it must follow the side on which p2 lies instead of the shorter way.
// The angles 1, 2, 3 on p1 do not affect the positions.
TEST(RobotMathGeometry, ArcSamplesAgreeWithTheCircleFrame) {
  expectPathNear(
      rm::pathMovec({0.2151, 0.4434, -0.0806, 1, 2, 3}, 0, {0.4818, -0.0292, -0.052, 0, 0, 0},
                    {-0.6524, 0.1195, -0.9834, 0, 0, 0}, 0, 0.3),
      kArc, kRefTol);
}

TEST(RobotMathGeometry, ArcFallsBackToTheLine) {
  const Vec p1 = at(0, 0, 0), p3 = at(1, 0, 0);
  // The same points as the shortened line in LineSamples. In the fallback the step is a distance
  // again, so 0.25 means length here and not radians.
  const Path line = {{0.2, 0, 0}, {0.45, 0, 0}, {0.7, 0, 0}, {0.9, 0, 0}};
  // p2 (or p3) within 1e-4 of p1: a line towards p3, start and endCut in effect.
  expectPathNear(rm::pathMovec(p1, 0.2, at(5e-5, 3e-5, 0), p3, 0.1, 0.25), line, 1e-15);
  // Towards a p3 nearer than endCut the single end point lies behind p1.
  expectPathNear(rm::pathMovec(p1, 0.2, p3, at(0, 5e-5, 0), 0.1, 0.25), {{0, 5e-5 - 0.1, 0}},
                 1e-15);
  // Collinear, exactly or nearly.
  expectPathNear(rm::pathMovec(p1, 0.2, at(0.5, 0, 0), p3, 0.1, 0.25), line, 1e-15);
  // A sideways offset of 1e-6 still defines a circle, though an enormous one; it has to count as
  // collinear, since angle steps of 0.25 on it would be far longer than the line.
  expectPathNear(rm::pathMovec(p1, 0.2, at(0.5, 1e-6, 0), p3, 0.1, 0.25), line, 1e-15);
  // Both near p1: nothing.
  EXPECT_TRUE(rm::pathMovec(p1, 0, at(5e-5, 0, 0), at(0, 5e-5, 0), 0, 0.25).empty());
}

TEST(RobotMathGeometry, ArcSamplingRefusesBadInput) {
  const Vec p1 = at(1, 0, 0), p2 = at(0, 1, 0), p3 = at(-1, 0, 0);
  EXPECT_TRUE(rm::pathMovec(p1, 0, p2, p3, 0, 0).empty());
  EXPECT_TRUE(rm::pathMovec(p1, 0, p2, p3, 0, -1).empty());
  EXPECT_TRUE(rm::pathMovec(p1, 0, p2, p3, 0, kNaN).empty());
  // The line fallback refuses the same steps.
  EXPECT_TRUE(rm::pathMovec(p1, 0, at(1, 0, 1e-5), p3, 0, 0).empty());
  // p3 has three values instead of six. The next two checks cover a NaN in the middle point and a
  // valid step so small that the half circle would need about 3e12 samples.
  EXPECT_TRUE(rm::pathMovec(p1, 0, p2, {-1, 0, 0}, 0, 0.1).empty());
  EXPECT_TRUE(rm::pathMovec(p1, 0, at(kNaN, 0, 0), p3, 0, 0.1).empty());
  EXPECT_TRUE(rm::pathMovec(p1, 0, p2, p3, 0, 1e-12).empty());
}

// ---- Planes and boxes ----

TEST(RobotMathGeometry, PlanesFromPosesAndNormals) {
  // A plane is four numbers a, b, c, d, and the signed distance of a point is a*x + b*y + c*z + d.
  // The normal is the pose's z axis reversed, so the point at z = 0.3 gives -0.3 + 0.1 = -0.2:
  // negative means beyond the plane along +z.
  const Vec zero_plane = rm::calculatePlaneFromPose(at(0, 0, 0), 0.1);
  expectNear(zero_plane, {0, 0, -1, 0.1}, 0);
  const double above[3] = {0, 0, 0.3};
  EXPECT_NEAR(rm::getPlaneDistance(zero_plane.data(), above), -0.2, 1e-15);

  // Pose (0.5, -0.2, 0.8, 0.4, 0.1, -0.6), z axis (-0.14399, -0.37332, 0.91646).
  const Vec plane = rm::calculatePlaneFromPose({0.5, -0.2, 0.8, 0.4, 0.1, -0.6}, 0.05);
  // The offset is the z axis dotted with the position, plus the distance: about -0.0720 + 0.0747 +
  // 0.7332 + 0.05 = 0.7858.
  expectNear(plane,
             {0.1439903258744351, 0.3733212077557943, -0.9164595255079893, 0.7858366990203328},
             kRefTol);
  const double z[3] = {-0.1439903258744351, -0.3733212077557943, 0.9164595255079893};
  // Walking along the z axis from the pose gives 0.05, then 0 on the plane itself, then -0.15
  // behind it, which checks the sign on both sides.
  for (double along : {0.0, 0.05, 0.2}) {
    const double q[3] = {0.5 + along * z[0], -0.2 + along * z[1], 0.8 + along * z[2]};
    EXPECT_NEAR(rm::getPlaneDistance(plane.data(), q), 0.05 - along, 1e-12) << along;
  }
  EXPECT_TRUE(rm::calculatePlaneFromPose({1, 2}, 0.1).empty());

  // The normal is scaled to unit length and multiplied by the sum of the two distances: (0, 0, 1)
  // times 1.5 here. In the next call (0.6, 0, 0.8) times 5 returns (3, 0, 4), and the fourth
  // value, 99, is ignored.
  expectNear(rm::getPlanePose({0, 0, 2}, 1, 0.5), {0, 0, 1.5}, 0);
  expectNear(rm::getPlanePose({3, 0, 4, 99}, 2, 3), {3, 0, 4}, 1e-15);
  // A zero normal cannot be scaled to unit length. The result still has three values but is not
  // finite, so checking for an empty vector does not catch this case.
  const Vec no_normal = rm::getPlanePose({0, 0, 0}, 1, 0.5);
  ASSERT_EQ(no_normal.size(), 3u);
  EXPECT_FALSE(std::isfinite(no_normal[0]));
  EXPECT_TRUE(rm::getPlanePose({1, 0}, 1, 0.5).empty());
}

TEST(RobotMathGeometry, AxisAlignedBoxFacesAndPoints) {
  const double pose[6] = {0, 0, 0, 0, 0, 0};
  const double size[3] = {2, 2, 2};
  // The zeros are needed, because getCubic reads the fourth column of the first three rows before
  // it writes the box.
  double box[6][4] = {};
  rm::getCubic(pose, size, box);
  // Rows 0 to 2 are the faces on the negative x, y and z sides, rows 3 to 5 their opposites. The
  // normals point outwards and the pose is the centre, so an edge of 2 gives offsets of -1, and a
  // point inside has no positive distance to any face.
  const double expected[6][4] = {{-1, 0, 0, -1}, {0, -1, 0, -1}, {0, 0, -1, -1},
                                 {1, 0, 0, -1},  {0, 1, 0, -1},  {0, 0, 1, -1}};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(box[i][j], expected[i][j]) << i << j;
  }
  struct PointCase {
    double p[3];
    int inside;
  };
  // Points on a face and on a corner count as inside. Outside is -1 rather than 0, so the result
  // must not be used as a boolean.
  const PointCase points[] = {
      {{0, 0, 0}, 1},       {{1, 0, 0}, 1},      {{1, 1, -1}, 1},      {{1.001, 0, 0}, -1},
      {{0, -1.001, 0}, -1}, {{0, 0, 1.001}, -1}, {{-1.001, 0, 0}, -1},
  };
  for (const PointCase& c : points) {
    EXPECT_EQ(rm::isIncludeCubic(box, c.p), c.inside) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }

  // A value left in a row's offset shifts that pair of faces along the axis;
  // everything else is overwritten.
  double shifted[6][4];
  // Filling with 5 exposes any element that is left unwritten.
  for (auto& row : shifted) {
    for (double& v : row) v = 5;
  }
  // Offsets of the first three rows are input, so the 5 has to be replaced there. The shift 0.5 is
  // added on the negative side, -1 + 0.5 = -0.5, and subtracted on the positive side, -1 - 0.5 =
  // -1.5, which moves the faces to x = -0.5 and x = 1.5. The 5 left in row 3's offset does not
  // enter the result.
  shifted[0][3] = 0.5;
  shifted[1][3] = 0;
  shifted[2][3] = 0;
  rm::getCubic(pose, size, shifted);
  EXPECT_EQ(shifted[0][3], -0.5);
  EXPECT_EQ(shifted[3][3], -1.5);
  EXPECT_EQ(shifted[3][1], 0);
  for (double x : {-0.5, 1.5}) {
    const double on_face[3] = {x, 0, 0};
    EXPECT_EQ(rm::isIncludeCubic(shifted, on_face), 1) << x;
  }
  for (double x : {-0.501, 1.501}) {
    const double beyond[3] = {x, 0, 0};
    EXPECT_EQ(rm::isIncludeCubic(shifted, beyond), -1) << x;
  }
}

TEST(RobotMathGeometry, RotatedBoxAgreesWithItsAxes) {
  const double pose[6] = {1, 2, 3, 0.3, -0.2, 0.5};
  const double size[3] = {0.4, 0.6, 0.8};
  double box[6][4] = {};
  rm::getCubic(pose, size, box);
  // Opposite rows have reversed normals, and their offsets add up to minus the edge length: 2.1958
  // - 2.5958 = -0.4 for the first pair.
  const double expected[6][4] = {
      {-0.8600893382050471, -0.4698689469495153, -0.1986693307950612, 2.195835224489261},
      {0.5095362866083979, -0.810239185870256, -0.28962947762551555, 1.6798305180086608},
      {0.02488177918333978, 0.35033645881189407, -0.9362933635841991, 1.6833253939454695},
      {0.8600893382050471, 0.4698689469495153, 0.1986693307950612, -2.5958352244892615},
      {-0.5095362866083979, 0.810239185870256, 0.28962947762551555, -2.279830518008661},
      {-0.02488177918333978, -0.35033645881189407, 0.9362933635841991, -2.4833253939454694},
  };
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(box[i][j], expected[i][j], kRefTol) << i << j;
  }
  // pose + R * local for the local points in the comments.
  struct PointCase {
    double p[3];
    int inside;
  };
  // The half edges are 0.2, 0.3 and 0.4. The local points lie 0.01 inside or outside these limits,
  // so swapped axes or a rotation applied the wrong way round would change an answer.
  const PointCase points[] = {
      {{1.005947557261021, 2.1876132448861436, 3.4868941331602987}, 1},    // (0.19, 0.29, 0.39)
      {{1.1806187610230598, 2.098672478859398, 3.0417205594669627}, -1},   // (0.21, 0, 0)
      {{1.1579562488486033, 1.7488258523802207, 2.9102148619360904}, -1},  // (0, -0.31, 0)
      {{1.0097038938815026, 2.1366312189366385, 2.6348455882021624}, 1},   // (0, 0, -0.39)
      {{0.9897984705348307, 1.8563620518871233, 3.3838802790695217}, -1},  // (0, 0, 0.41)
      {{0.994052442738979, 1.8123867551138566, 2.5131058668397013}, 1},    // (-0.19, -0.29, -0.39)
  };
  for (const PointCase& c : points) EXPECT_EQ(rm::isIncludeCubic(box, c.p), c.inside) << c.p[0];
}

// ---- Payload ----

TEST(RobotMathGeometry, CrossProductMatrix) {
  // The matrix turns a cross product into a matrix product: s * w equals (1, 2, 3) x w, which the
  // last check confirms for one vector.
  const Eigen::Matrix3d s = rm::skewSymmetricMatrixFromVector({1, 2, 3});
  Eigen::Matrix3d expected;
  expected << 0, -3, 2, 3, 0, -1, -2, 1, 0;
  EXPECT_EQ(s, expected);
  const Eigen::Vector3d w(-0.5, 4, 2);
  EXPECT_TRUE((s * w).isApprox(Eigen::Vector3d(1, 2, 3).cross(w)));
}

TEST(RobotMathGeometry, CentreOfMassCases) {
  using A3 = std::array<double, 3>;
  EXPECT_EQ(rm::combineCenterOfMass(1, {0, 0, 0}, 1, {1, 0, 0}), A3({0.5, 0, 0}));
  // Without mass the weighted mean would be 0 / 0, so the origin is returned. The next case has a
  // total of -1 and is treated the same way, which means a zero centre can also stand for a load
  // without positive mass.
  EXPECT_EQ(rm::combineCenterOfMass(0, {1, 2, 3}, 0, {4, 5, 6}), A3({0, 0, 0}));
  EXPECT_EQ(rm::combineCenterOfMass(1, {1, 2, 3}, -2, {4, 5, 6}), A3({0, 0, 0}));
  EXPECT_EQ(rm::combineCenterOfMass(3, {1, 2, 3}, 0, {4, 5, 6}), A3({1, 2, 3}));
}

TEST(RobotMathGeometry, InertiaTensorCases) {
  using A9 = std::array<double, 9>;
  const A9 zero{};
  const A9 some = {0.1, 0.01, 0.02, 0.01, 0.2, 0.03, 0.02, 0.03, 0.3};
  // Two unit point masses on the x axis about their middle.
  EXPECT_EQ(rm::combineInertiaTensor(1, {1, 0, 0}, zero, 1, {-1, 0, 0}, zero, 2, {0, 0, 0}),
            A9({0, 0, 0, 0, 2, 0, 0, 0, 2}));
  // A massless part contributes nothing, whatever its tensor.
  EXPECT_EQ(rm::combineInertiaTensor(1, {1, 0, 0}, some, 0, {0, 1, 0}, some, 1, {1, 0, 0}),
            rm::combineInertiaTensor(1, {1, 0, 0}, some, 0, {0, 1, 0}, zero, 1, {1, 0, 0}));
  // The total mass is passed separately from the parts, and a total of 0 yields the zero tensor
  // although the parts weigh 1 and 2. Callers must keep it consistent with the part masses.
  EXPECT_EQ(rm::combineInertiaTensor(1, {1, 0, 0}, some, 2, {0, 1, 0}, some, 0, {1, 0, 0}), zero);
  // Moving one part to the origin and back cancels.
  const A9 back =
      rm::combineInertiaTensor(1, {0.3, -0.7, 1.1}, zero, 0, {0, 0, 0}, some, 1, {0.3, -0.7, 1.1});
  // The part lies exactly at the common centre, so its offset is zero and the parallel-axis term
  // has to vanish; adding the shift from the origin without removing it would leave large entries.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], 0, 1e-15) << i;
}

// Two loads, each with mass, centre and inertia about its own centre, followed by the expected
// centre and inertia of both together. Tensors are nine values, row by row.
struct LoadCase {
  double m1;
  std::array<double, 3> c1;
  std::array<double, 9> i1;
  double m2;
  std::array<double, 3> c2;
  std::array<double, 9> i2;
  std::array<double, 3> centre;
  std::array<double, 9> combined;
};

// The first centre x is (0.4706 * 0.2088 - 1.375 * 0.2654) / 1.8456, about -0.1445.
const LoadCase kLoads[] = {
    {0.4706,
     {0.2088, -0.2551, 0.0152},
     {0.019876997558617316, 0.0051649115878712685, -2.9659277506952336e-05, 0.0051649115878712685,
      0.017451109484925918, -0.0012296220499574606, -2.9659277506952336e-05, -0.0012296220499574606,
      0.010595701982458827},
     1.375,
     {-0.2654, -0.1856, -0.1833},
     {0.022548638690411526, 0.006190104728684802, -0.004582396492775077, 0.006190104728684802,
      0.021391004754542035, -0.011268612576472329, -0.004582396492775077, -0.011268612576472329,
      0.024563739906640777},
     {-0.14448619419159084, -0.20332144560034676, -0.13268551148677935},
     {0.05793373385278913, 0.022909841884122175, -0.03761396764311471, 0.022909841884122175,
      0.13149553043027312, -0.007661387567885142, -0.03761396764311471, -0.007661387567885142,
      0.11569177176651076}},
    {2.4636,
     {-0.0013, -0.0093, 0.0184},
     {0.012021064235711244, -0.0011346370974476862, 0.00011463215566054048, -0.0011346370974476862,
      0.012364788335245317, -0.003953358935631944, 0.00011463215566054048, -0.003953358935631944,
      0.019621083612758584},
     0.7351,
     {-0.2117, 0.283, -0.2566},
     {0.014578683161791926, 0.0012236724605234283, 0.005054633831057183, 0.0012236724605234283,
      0.01630529144355987, 0.00335991799132262, 0.005054633831057183, 0.00335991799132262,
      0.017966600623771048},
     {-0.04965246819020227, 0.0578740800950386, -0.04479833057179479},
     {0.11778873000256906, 0.03490814477021338, -0.02758904768746241, 0.03490814477021338,
      0.09654940474715407, 0.04491632657927838, -0.02758904768746241, 0.04491632657927838,
      0.11102351785177393}},
};

TEST(RobotMathGeometry, PayloadAgreesWithTheParallelAxisTheorem) {
  for (const LoadCase& c : kLoads) {
    SCOPED_TRACE(testing::Message() << "m1 " << c.m1);
    // The centre has to be computed first, because the combined inertia is taken about it. Passing
    // on the computed value instead of the tabulated one tests the two functions as a caller would
    // chain them.
    const std::array<double, 3> centre = rm::combineCenterOfMass(c.m1, c.c1, c.m2, c.c2);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], c.centre[i], 1e-15) << i;
    const std::array<double, 9> combined =
        rm::combineInertiaTensor(c.m1, c.c1, c.i1, c.m2, c.c2, c.i2, c.m1 + c.m2, centre);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(combined[i], c.combined[i], 1e-15) << i;
  }
}

}  // namespace

}  // namespace test_robot_math_geometry
