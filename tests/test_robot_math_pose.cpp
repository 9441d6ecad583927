// Pose conventions, rotation conversions, pose algebra and interpolation.
//
// The reference tables below were computed with scipy.spatial.transform
// (Rotation.from_euler('ZYX', [rz, ry, rx]), as_matrix, as_quat, as_euler,
// Slerp, magnitude), scipy.linalg.polar and numpy (4x4 products, linalg.inv),
// from the inputs shown, and pasted here with 17 significant digits.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot_math/robot_math.h"

namespace test_robot_math_pose {

namespace rm = kesh::robot_math;
using Vec = std::vector<double>;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Absolute tolerance for the comparisons with the scipy and numpy tables, in position units or
// radians. The tables carry 17 digits, so the slack is for rounding in the different computation
// routes, not for the references.
constexpr double kRefTol = 1e-9;

// Angles are equal modulo 2pi; results near +-pi are not bit-stable.
double angleGap(double a, double b) { return std::abs(std::remainder(a - b, 2 * kPi)); }

// Angles are compared one by one, so an equivalent Euler triple such as (rx + pi, pi - ry, rz +
// pi) fails. The size check guards the indexing below; ASSERT leaves only this helper, and the
// calling test carries on. A NaN fails both kinds of comparison.
void expectPoseNear(const Vec& actual, const Vec& expected, double tol) {
  ASSERT_EQ(actual.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tol) << "element " << i;
  // Example: 3.1415 against -3.1415 differs by 6.283, but the remainder modulo 2pi is about
  // 0.000185, so the two count as neighbours.
  for (int i = 3; i < 6; ++i) EXPECT_LE(angleGap(actual[i], expected[i]), tol) << "element " << i;
}

// A quaternion and its negative describe the same rotation, so the expected value is flipped into
// the half space of the actual one before comparing. Callers that need to pin the sign must
// compare the elements directly.
void expectQuaternionNearUpToSign(const Vec& actual, const Vec& expected, double tol) {
  ASSERT_EQ(actual.size(), 4u);
  // A negative dot product means the two lie in opposite half spaces. A NaN makes the test false
  // and leaves the sign at +1; the element checks then fail on it.
  const double sign = actual[0] * expected[0] + actual[1] * expected[1] + actual[2] * expected[2] +
                                  actual[3] * expected[3] <
                              0
                          ? -1.0
                          : 1.0;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], sign * expected[i], tol) << "element " << i;
}

// Reads through (row, column) access, so Eigen's column-major storage doesn't matter for a
// row-major table.
void expectLinearNear(const Eigen::Affine3d& t, const double* row_major, double tol) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(t.linear()(r, c), row_major[3 * r + c], tol) << "r" << r << c;
    }
  }
}

// Stricter than ==: 0.0 and -0.0 differ, and a NaN matches only a NaN with the same payload. The
// copy through memcpy reads the bits without breaking the aliasing rules.
bool sameBits(double a, double b) {
  std::uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// ---- Reference tables (scipy / numpy) ----

struct SinglePose {
  // x, y, z, then rx, ry, rz in radians. The matrix is Rz * Ry * Rx, so its element r[6] is
  // -sin(ry): for ry = -0.2715 that gives 0.26818, as in the first row.
  Vec pose;
  double r[9];  // rotation, row-major
  Vec q;        // w, x, y, z, largest component positive
};

// The rows spread over the choices of largest quaternion component: y in the first two, z in the
// next two, w in the last two. x gets its turn in the exact cases, through the half turn about x
// and the x/y tie. Pitches stay inside (-pi/2, pi/2), which makes the Euler triple unique and
// allows a round trip back to the same angles.
const SinglePose kPoses[] = {
    {{-0.5934, 0.1047, 0.9335, -2.2079, -0.2715, 3.0899},
     {-0.9620828769390455, -0.18454177030515562, -0.20085037444159437, 0.04977696162725895,
      0.605213438838631, -0.7945054735747747, 0.26817679241844894, -0.7743778331420379,
      -0.5730795577809371},
     {-0.1323357511395244, -0.03802381491664306, 0.8860552851767509, -0.44265954195054846}},
    {{-0.1845, -0.9004, 0.4267, -2.4418, -0.3311, 2.0698},
     {-0.4525586023794712, 0.5714988132777156, -0.6845289021177282, 0.8303682576289123,
      0.5499218488482855, -0.08985831559520613, 0.3250834787168734, -0.6090772254660701,
      -0.7234263371511227},
     {-0.30575190486638487, 0.42454266155575165, 0.8255160186784505, -0.211666256392028}},
    {{-0.4703, -0.1194, -0.5747, 1.1464, 1.2014, 3.041},
     {-0.3592273608778522, -0.8868723245893861, -0.2905394690470677, 0.03625801290368785,
      -0.32434791185627715, 0.9452427141082594, -0.9325454732596203, 0.32902266176038897,
      0.14867087257125822},
     {0.3409895892241906, -0.4517880250756893, 0.4706932590473112, 0.676802435224894}},
    {{-0.0577, -0.8171, 0.0475, -0.7386, 0.6101, -2.361},
     {-0.5823164348546885, 0.7943916347500564, 0.17277007940398115, -0.5767465036605641,
      -0.25390402702990117, -0.7764639177536286, -0.5729494220377918, -0.5517922396130015,
      0.6060150856945956},
     {-0.4386897034949663, -0.12803564589657912, -0.424969799553507, 0.7813826763467413}},
    {{0.153, 0.7136, 0.1824, -0.3197, -1.063, 1.2671},
     {0.145413621511435, -0.8237596789366196, -0.5479734209221887, 0.4640007360654722,
      0.545954134361518, -0.6975940080765212, 0.8738181707939181, -0.15282039959312632,
      0.4616142652242975},
     {0.7336521691335156, 0.18563756484452404, -0.4844910338762177, 0.43881844461899744}},
    {{0.3543, -0.193, 0.852, -0.9666, -0.9078, -0.7983},
     {0.4295598239400963, 0.8595428992358264, 0.276883300380907, -0.4407895524791302,
      -0.06802810614711591, 0.8950289085830048, 0.7881515895319895, -0.5065157264560567,
      0.3496553885912407},
     {0.6540617528919233, -0.5357080691701338, -0.19542049618805798, -0.4970220495104469}},
};

// numpy.linalg.inv of the 4x4 transform of each pose above.
const Vec kInverses[] = {
    {-0.8264546627806256, 0.5500087736926083, 0.4989698780781414, -2.195677301261888,
     0.20222590757307723, -2.952079687436969},
    {0.5254533966615701, 0.8604844158591072, 0.1014820082597396, -3.0180134975259483,
     0.7539572651455666, 2.2405665321305706},
    {-0.7005493045624575, -0.26673387121633213, 0.06166241823839237, 1.4147910914728956,
     0.29479057874805026, -1.9556482913996631},
    {-0.4776441288853676, -0.13541845177943643, -0.6532655501853737, -0.9080712472777338,
     -0.17364135081884813, 2.203350773372959},
    {-0.5127436437003812, -0.23568319851729017, 0.49744457558758853, -0.9862238106824812,
     0.5799396089348678, -1.3960720141588825},
    {-0.9087705835317033, 0.1138859252549137, -0.2232655650481725, 1.1983642229477838,
     -0.2805490770676693, 1.1073457029766374},
};

// Input for from_matrix whose linear part is stretched and sheared, so that reading angles
// straight from the matrix elements would give wrong values.
struct PolarCase {
  double m[9];  // R * S, S symmetric positive definite, row-major
  Vec rpy;      // angles of the unitary factor of scipy.linalg.polar(m)
};

// The unitary factors are the rotations of the first three rows of kPoses, so the expected angles
// match those poses up to rounding in the last digits.
const PolarCase kPolar[] = {
    {{-1.3374883043639545, -0.15867497905230601, -0.5479301132680937, -0.19960988255429069,
      0.6853567344300582, -1.0314187163442292, 0.23447509458205731, -0.9036199355490673,
      -0.6822365228602394},
     {-2.2079, -0.2715000000000001, 3.0899}},
    {{-0.5580173374589864, 0.8224973092014192, -0.873456243481879, 1.0098388815805972,
      0.600574909356496, -0.2647369422035394, 0.5310367957288379, -0.6567122657201704,
      -0.8256045923837226},
     {-2.4417999999999997, -0.33109999999999995, 2.0697999999999994}},
    {{-0.5570351183692154, -1.0806308894655194, -0.3872789388645603, 0.11402757899249533,
      -0.3781493419892269, 1.1364293123392737, -1.0517380144697595, 0.2825518585094254,
      0.07191525161165635},
     {1.1463999999999996, 1.2014, 3.0409999999999995}},
};

// Expected results for two poses under the different composition rules. The transform product
// rotates b's position by a's orientation; add and sub combine positions element by element. In
// the first pair x is -0.3354 for trans but -0.5934 - 0.1845 = -0.7779 for add, while both share
// the orientation ra * rb.
struct PairCase {
  Vec a, b;
  Vec trans;     // numpy T(a) @ T(b)
  Vec add;       // positions added, rotation ra * rb
  Vec sub;       // positions subtracted, rotation ra * rb.inv()
  // Also the rotation angle of the sub orientation: ra.inv() * rb and ra * rb.inv() have the same
  // trace, hence the same angle.
  double angle;  // (ra.inv() * rb).magnitude()
};

const PairCase kPairs[] = {
    {{-0.5934, 0.1047, 0.9335, -2.2079, -0.2715, 3.0899},
     {-0.1845, -0.9004, 0.4267, -2.4418, -0.3311, 2.0698},
     {-0.3354371539962124, -0.7884335153248891, 1.3367381354547612, 0.2490997425975043,
      1.2554311658327975, 0.7965107944279479},
     {-0.7779, -0.7957, 1.3602, 0.24909974259750464, 1.255431165832797, 0.796510794427948},
     {-0.40890000000000004, 1.0050999999999999, 0.5067999999999999, -0.15456498363983504,
      0.17248622233808142, 1.0764437272977359},
     1.1116398681713495},
    {{-0.4703, -0.1194, -0.5747, 1.1464, 1.2014, 3.041},
     {-0.0577, -0.8171, 0.0475, -0.7386, 0.6101, -2.361},
     {0.2612901703649037, 0.18843162035336358, -0.782674676670199, -1.916543223254945,
      -0.2714130174186882, -0.40051897591226876},
     {-0.528, -0.9365000000000001, -0.5272, -1.9165432232549449, -0.27141301741868795,
      -0.40051897591226876},
     {-0.41259999999999997, 0.6977, -0.6222, 0.6531566552068772, -0.9792785382637624,
      -2.9330198896223116},
     2.662900020645545},
    {{0.153, 0.7136, 0.1824, -0.3197, -1.063, 1.2671},
     {0.3543, -0.193, 0.852, -0.9666, -0.9078, -0.7983},
     {-0.10336769048943575, 0.1782762179750278, 0.9147834690048601, 1.1030029052241792,
      -0.938277227689086, -1.5814830048253883},
     {0.5073, 0.5206, 1.0344, 1.1030029052241792, -0.938277227689086, -1.5814830048253883},
     {-0.2013, 0.9066000000000001, -0.6696, 0.04136047932209913, -0.38096318334742274,
      2.603903323114551},
     2.621793882356471},
    {{-0.1845, -0.9004, 0.4267, -2.4418, -0.3311, 2.0698},
     {0.153, 0.7136, 0.1824, -0.3197, -1.063, 1.2671},
     {0.029222015244645128, -0.39731958200920536, -0.09015269974527079, -1.7469796650913518,
      1.050121740344537, 2.5008228528275924},
     {-0.0315, -0.18679999999999997, 0.6091, -1.7469796650913518, 1.0501217403445375,
      2.500822852827592},
     {-0.3375, -1.6139999999999999, 0.24430000000000002, 1.4378284154232157, -1.2388910354220584,
      -2.0892987728105026},
     1.7569061694404706},
};

// Positions follow a + alpha * (b - a): for pair 0 at 0.25, x is -0.5934 + 0.25 * 0.4089 =
// -0.491175. Orientations do not follow the angles linearly. In pair 1 yaw goes from 3.041 to
// -2.361 across the +-pi seam, passing 3.1056 at 0.25, where a straight blend of the angles would
// give about 1.69.
struct InterpolationCase {
  // Index into kPairs, so reordering that table changes the meaning of these rows.
  int pair;
  double alpha;
  Vec expected;  // linear positions, scipy Slerp orientation
};

const InterpolationCase kInterpolations[] = {
    {0,
     0.25,
     {-0.49117500000000003, -0.14657499999999996, 0.8068, -2.2702005384205886, -0.2640656742674852,
      2.8351115856655222}},
    {0,
     0.6,
     {-0.34806000000000004, -0.4983599999999999, 0.6294200000000001, -2.3564637835591897,
      -0.27942725024059856, 2.4783800122447848}},
    {1,
     0.25,
     {-0.36715, -0.293825, -0.41915, 0.5855898122631289, 0.9519724958721443, 3.105625579964844}},
    {1,
     0.6,
     {-0.22274000000000002, -0.5380199999999999, -0.20138, -0.03799281740793708, 0.6873832198993868,
      -2.845135576906976}},
    {2,
     0.25,
     {0.203325, 0.48695, 0.3498, -0.4167312780926374, -0.94712635572369, 0.7056886133824252}},
    {2,
     0.6,
     {0.27378, 0.16964, 0.58416, -0.6630411087715921, -0.8606971188568219, -0.002224659622170152}},
    {3,
     0.25,
     {-0.10012499999999999, -0.4969, 0.36562500000000003, -2.10049481161265, -0.5808949967492045,
      2.112429064342531}},
    {3,
     0.6,
     {0.018000000000000016, 0.06799999999999995, 0.28012000000000004, -1.488407656488329,
      -0.9152642549962104, 1.9601152149924626}},
};

struct SlerpCase {
  Vec q1, q2;
  double t;
  Vec expected;  // scipy Slerp, w, x, y, z
};

// The first three rows have a negative dot product and need the sign flip; the last has a positive
// one and a t close to 0, where the result must stay near q1.
const SlerpCase kSlerps[] = {
    // q1 . q2 = -0.147: the shorter arc goes through -q2.
    {{-0.7791861422976878, 0.5678899001679375, -0.2065963257170204, 0.1663970406549477},
     {-0.21969711429735542, -0.10849857488057835, 0.7936895749558989, -0.5567926865760924},
     0.889,
     {0.08789423038788861, 0.19493220352228696, -0.7981020196888211, 0.5633020561502428}},
    {{-0.43809043659015273, 0.8384816961443576, -0.30959324165330127, -0.09579790875447759},
     {-0.16908966724614224, -0.18658859791916108, -0.45687208140013236, 0.8531478657268394},
     0.807,
     {0.0314785414255071, 0.423958798107102, 0.342424882159075, -0.8378623031355735}},
    {{-0.2077939439337548, -0.3307903592554672, 0.7864770784595675, -0.4783860576415221},
     {-0.7129094461127419, 0.36780487344685997, -0.41720552800986943, -0.42710565918747656},
     0.844,
     {0.6307142886415522, -0.4256582310513241, 0.576968369265772, 0.2968535957478607}},
    {{0.41831836876286743, 0.494921732490421, 0.637828007642737, 0.4162182765457935},
     {0.32890813235410993, -0.7478184900407522, 0.5145127214843099, 0.2605064411013853},
     0.001,
     {0.41865762613521235, 0.493737484668672, 0.6383634353167772, 0.4164627387443496}},
};

// Takes any 3x3 matrix, not just a rotation, so scaled and reflected inputs reach from_matrix
// unaltered. Translation stays zero unless the caller sets it.
Eigen::Affine3d transformOf(const double* row_major) {
  Eigen::Affine3d t = Eigen::Affine3d::Identity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t.linear()(r, c) = row_major[3 * r + c];
  }
  return t;
}

// ---- Agreement with the references ----

TEST(RobotMathPose, RotationConversionsAgreeWithScipy) {
  for (const SinglePose& c : kPoses) {
    SCOPED_TRACE(::testing::PrintToString(c.pose));
    const Eigen::Affine3d t = rm::to_matrix(c.pose);
    expectLinearNear(t, c.r, kRefTol);
    // Exact equality on purpose: the position is to be copied into the transform, not computed.
    EXPECT_EQ(t.translation(), Eigen::Vector3d(c.pose[0], c.pose[1], c.pose[2]));
    EXPECT_EQ(t.matrix().row(3), Eigen::RowVector4d(0, 0, 0, 1));

    double r[3][3];
    // The function expects a pointer to the three angles, so the position part of the pose is
    // skipped.
    rm::eulerToRotation(c.pose.data() + 3, r);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(r[i / 3][i % 3], c.r[i], kRefTol) << i;

    const Vec rpy(c.pose.begin() + 3, c.pose.end());
    // The sign is left open here, because a product of half-angle terms need not make the largest
    // component positive, as the table does.
    expectQuaternionNearUpToSign(rm::rpy_to_quaternion(rpy), c.q, kRefTol);

    Vec q;
    // The return code alone doesn't prove that a quaternion was written: the NaN case in kExact
    // also expects 0, with nothing appended. Hence the size check before indexing.
    EXPECT_EQ(rm::MatrixToQuaternion(c.r, q), 0);
    ASSERT_EQ(q.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.q[i], kRefTol) << i;  // sign rule too

    // Several table quaternions have a negative w. The angles depend on products of two
    // components, so the overall sign cancels.
    const Vec back = rm::quaternion_to_rpy(c.q);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], rpy[i], kRefTol) << i;

    expectPoseNear(rm::from_matrix(t), c.pose, kRefTol);
  }
}

TEST(RobotMathPose, FromMatrixTakesThePolarRotationFactor) {
  for (const PolarCase& c : kPolar) {
    const Vec p = rm::from_matrix(transformOf(c.m));
    ASSERT_EQ(p.size(), 6u);
    // Only the angles are compared; the translation of these inputs is zero and has no reference.
    for (int i = 0; i < 3; ++i) EXPECT_LE(angleGap(p[3 + i], c.rpy[i]), kRefTol) << i;
  }
  // A scaled reflection R * diag(2, 3, -4) still yields a proper rotation: the
  // sign goes to the smallest singular value, leaving R * Ry(pi).
  const double reflected[9] = {-1.924165753878091, -0.5536253109154669, 0.8034014977663775,
                               0.0995539232545179, 1.815640316515893,   3.178021894299099,
                               0.5363535848368979, -2.3231334994261137, 2.2923182311237484};
  // Compared with the rotation of the first kPoses row, the first and third columns change sign
  // and the second stays: -0.9621 becomes 0.9621, -0.1845 is kept. The determinant is therefore +1
  // again.
  const double expected[9] = {0.9620828769390455,   -0.18454177030515562, 0.2008503744415942,
                              -0.04977696162725885, 0.605213438838631,    0.7945054735747747,
                              -0.2681767924184489,  -0.7743778331420379,  0.573079557780937};
  Eigen::Affine3d t = transformOf(reflected);
  t.translation() = Eigen::Vector3d(1, 2, 3);
  const Vec p = rm::from_matrix(t);
  EXPECT_EQ(Vec(p.begin(), p.begin() + 3), Vec({1, 2, 3}));
  // Compares matrices rather than angles, so the check doesn't depend on which Euler triple
  // describes the rotation.
  expectLinearNear(rm::to_matrix(p), expected, kRefTol);
}

TEST(RobotMathPose, InverseAgreesWithNumpy) {
  for (size_t i = 0; i < std::size(kPoses); ++i) {
    SCOPED_TRACE(i);
    const Vec inv = rm::pose_inverse(kPoses[i].pose);
    expectPoseNear(inv, kInverses[i], kRefTol);
    // Composing a pose with its inverse must give the zero pose. This ties pose_inverse to
    // pose_trans independently of the numpy table.
    expectPoseNear(rm::pose_trans(kPoses[i].pose, inv), Vec(6, 0.0), kRefTol);
  }
}

TEST(RobotMathPose, PairOperationsAgreeWithScipy) {
  for (const PairCase& c : kPairs) {
    SCOPED_TRACE(::testing::PrintToString(c.a));
    expectPoseNear(rm::pose_trans(c.a, c.b), c.trans, kRefTol);
    expectPoseNear(rm::pose_add(c.a, c.b), c.add, kRefTol);
    expectPoseNear(rm::pose_sub(c.a, c.b), c.sub, kRefTol);
    EXPECT_NEAR(rm::pose_angle_distance(c.a, c.b), c.angle, kRefTol);
    // The distance is the Euclidean length of the position difference alone; orientation does not
    // enter. The components come from the sub reference.
    EXPECT_NEAR(rm::pose_distance(c.a, c.b), std::hypot(c.sub[0], c.sub[1], c.sub[2]), kRefTol);
    // The tight limit matters: an arccosine fed with 1 - 1e-16 instead of 1 would already return
    // about 1.5e-8 for identical poses.
    EXPECT_NEAR(rm::pose_angle_distance(c.a, c.a), 0.0, 1e-12);
    // The zero pose is neutral on either side.
    expectPoseNear(rm::pose_trans(Vec(6, 0.0), c.b), c.b, kRefTol);
    expectPoseNear(rm::pose_trans(c.a, Vec(6, 0.0)), c.a, kRefTol);
  }
}

TEST(RobotMathPose, InterpolatePoseAgreesWithScipySlerp) {
  for (const InterpolationCase& c : kInterpolations) {
    SCOPED_TRACE(::testing::Message() << "pair " << c.pair << " alpha " << c.alpha);
    const PairCase& p = kPairs[c.pair];
    expectPoseNear(rm::interpolate_pose(p.a, p.b, c.alpha), c.expected, kRefTol);
  }
  // At alpha = 1 the result is held to a tolerance, not to identical bits. Only values beyond 1
  // are expected to return b untouched, as the exact cases show.
  expectPoseNear(rm::interpolate_pose(kPairs[0].a, kPairs[0].b, 1.0), kPairs[0].b, kRefTol);
}

TEST(RobotMathPose, SlerpInterpAgreesWithScipySlerpAndKeepsItsArguments) {
  for (const SlerpCase& c : kSlerps) {
    SCOPED_TRACE(c.t);
    // Named copies let the checks below detect a function that flips the sign of q2 or normalises
    // in place.
    Vec q1 = c.q1, q2 = c.q2;
    expectQuaternionNearUpToSign(rm::slerp_interp(q1, q2, c.t), c.expected, kRefTol);
    EXPECT_EQ(q1, c.q1);
    EXPECT_EQ(q2, c.q2);
  }
}

// ---- Exact rules and edge cases ----

// Expected NaN means "any NaN"; kBits compares bit for bit.
constexpr double kBits = -1;

// One row of the table walked by ExactRules. The result length is part of the expectation, so an
// empty expected vector demands an empty result.
struct ExactCase {
  const char* name;
  // Called inside the test under a trace with the row's name, not while the table is being built.
  std::function<Vec()> run;
  Vec expected;
  double tol;
};

// Yields the 16 values in Eigen's column-major order. The rows using it expect the identity, which
// reads the same in either order; another matrix would have to be listed by columns.
Vec flatten(const Eigen::Affine3d& t) {
  const Eigen::Matrix4d& m = t.matrix();
  return Vec(m.data(), m.data() + 16);
}

// Passes the same vector twice without clearing it, to show that the second quaternion lands
// behind the first instead of replacing it.
Vec appendBoth(const double* m1, const double* m2) {
  Vec q;
  rm::MatrixToQuaternion(m1, q);
  rm::MatrixToQuaternion(m2, q);
  return q;
}

// Takes nine values in row-major order. The temporary vector lives until the end of the call
// statement, long enough for the pointer to stay valid.
Vec matrixToQuaternion(std::initializer_list<double> m) {
  Vec q;
  rm::MatrixToQuaternion(Vec(m).data(), q);
  return q;
}

// kFive and kSeven are poses of the wrong length. The rows below expect no exception but a neutral
// result: the identity from to_matrix, six zeros from the pose algebra, false from pose_equal, 0
// from the distances and an empty vector from interpolate_pose. A distance of 0 is therefore no
// proof that two poses are equal.
const Vec kFive = {0.1, 0.2, 0.3, 0.4, 0.5};
const Vec kSix = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
const Vec kSeven = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
const Vec kZeros6(6, 0.0);
// Carries -0.0, a NaN and unwrapped angles so that a bitwise comparison reveals any processing.
// Normalising would turn 4.0 into 4.0 - 2pi.
const Vec kOutside = {0.1, -0.0, kNaN, 4.0, 0.2, 7.0};  // angles outside (-pi, pi]
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kRotXPi[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
// Initialised at run time, like kTheta and the constants near it. Objects in one translation unit
// are initialised from top to bottom, so these must stay above kExact, which copies their values.
const Vec kIdentity4 = flatten(Eigen::Affine3d::Identity());
// Dot product where slerp_interp changes its method: at this value it still takes sine weights,
// and the next double above it blends linearly.
const double kSlerpEdge = 0.9999499917030334;  // single-precision 0.99995

// With q1 = (1, 0, 0, 0) the dot product is exactly d, which puts the input on a chosen side of
// the edge. The second component makes q2 a unit quaternion; d must lie in [-1, 1].
Vec slerpAtEdge(double d, double t) {
  Vec q1 = {1, 0, 0, 0}, q2 = {d, std::sqrt(1 - d * d), 0, 0};
  return rm::slerp_interp(q1, q2, t);
}

// Neither input is normalised (the squared norm is 30) and the two are opposite, so a blend
// without the sign flip would cancel to zero. The expected result is q / sqrt(30) with the sign of
// the first argument.
Vec qAndMinusQ() {
  Vec q = {1, 2, 3, 4}, minus_q = {-1, -2, -3, -4};
  return rm::slerp_interp(q, minus_q, 0.5);
}

// Gives one 1 or 0 per tolerance, in the order passed, so a single row can show where the verdict
// changes.
Vec equalities(const Vec& a, const Vec& b, std::initializer_list<double> epss) {
  Vec r;
  for (double eps : epss) r.push_back(rm::pose_equal(a, b, eps));
  return r;
}

// About 0.01 rad. atan2 of sine and cosine keeps its precision here, where an arccosine of a value
// this close to 1 loses digits.
const double kTheta = std::atan2(std::sqrt(1 - kSlerpEdge * kSlerpEdge), kSlerpEdge);
const double kEdgeSine = std::sqrt(1 - kSlerpEdge * kSlerpEdge);
// Length of the blend 0.75 * q1 + 0.25 * q2, used to normalise the expected linear result. At t =
// 0.25 the two methods differ by about 1.6e-8 in the x component, far above the tolerances of
// those rows; at t = 0.5 they would agree by symmetry and the edge would go unnoticed.
const double kLinearNorm = std::hypot(0.75 + 0.25 * kSlerpEdge, 0.25 * kEdgeSine);

// The SIGN rows at the top treat zero of either sign as positive and let NaN fall to -1, as a
// plain >= 0 test does. The lambdas capture nothing and refer to the constants above by name.
const ExactCase kExact[] = {
    {"SIGN(0.0)", [] { return Vec{rm::SIGN(0.0)}; }, {1.0}, kBits},
    {"SIGN(-0.0)", [] { return Vec{rm::SIGN(-0.0)}; }, {1.0}, kBits},
    {"SIGN(NaN)", [] { return Vec{rm::SIGN(kNaN)}; }, {-1.0}, kBits},
    {"SIGN(-tiny)", [] { return Vec{rm::SIGN(-1e-300)}; }, {-1.0}, kBits},
    {"NORM", [] { return Vec{rm::NORM(1, 2, 2, 4)}; }, {5.0}, kBits},
    {"pitch clamp on a rounding-level overshoot",
     [] {
       // 2 * 0.7071067811865476^2 rounds to 1.0000000000000002, for which asin would return NaN.
       // Roll and yaw are pi because their atan2 gets a zero and a tiny negative second argument.
       return rm::quaternion_to_rpy({0.7071067811865476, 0, 0.7071067811865476, 0});
     },
     {kPi, 1.5707963267948966, kPi},
     kBits},
    {"pitch clamp of an unnormalised quaternion",
     [] {
       // Here the sine comes out as 2 * 0.8 * 0.8 = 1.28, well beyond rounding, and the pitch must
       // still be pi/2.
       return Vec{rm::quaternion_to_rpy({0.8, 0, 0.8, 0})[1]};
     },
     {1.5707963267948966},
     kBits},
    {"pitch at s = -1 exactly",
     [] {
       // s = 2 * (0.5 * -0.5 - 0.5 * 0.5) = -1 without rounding. Only pitch is checked, since both
       // arguments of the plain roll and yaw formulas are zero here.
       return Vec{rm::quaternion_to_rpy({0.5, 0.5, -0.5, 0.5})[1]};
     },
     {-1.5707963267948966},
     kBits},
    {"quaternion_to_rpy NaN",
     [] {
       return rm::quaternion_to_rpy({kNaN, 0, 0, 0});
     },
     {kNaN, kNaN, kNaN},
     kBits},
    {"MatrixToQuaternion appends",
     [] { return appendBoth(kIdentity, kRotXPi); },
     {1, 0, 0, 0, 0, 1, 0, 0},
     kBits},
    {"MatrixToQuaternion tie w/x goes to w",
     [] {
       // A quarter turn about x by -90 degrees: the trace and m00 - m11 - m22 are both 1, so w^2 =
       // x^2 = 0.5. Taking w as the positive pivot leaves x negative; taking x would give the
       // opposite signs.
       return matrixToQuaternion({1, 0, 0, 0, 0, 1, 0, -1, 0});
     },
     {M_SQRT1_2, -M_SQRT1_2, 0, 0},
     1e-15},
    {"MatrixToQuaternion tie x/y goes to x",
     [] {
       // Here x^2 = y^2 = 0.5 and the off-diagonal sum is -2, so the signs of x and y differ. The
       // pivot decides which one is positive.
       return matrixToQuaternion({0, -1, 0, -1, 0, 0, 0, 0, -1});
     },
     {0, M_SQRT1_2, -M_SQRT1_2, 0},
     1e-15},
    {"MatrixToQuaternion NaN appends nothing",
     [] {
       // The 7 put in beforehand shows that existing content survives. Return code, size and first
       // element are packed into one vector so the row can check them together.
       Vec q = {7.0};
       const double m[9] = {kNaN, 0, 0, 0, 1, 0, 0, 0, 1};
       const int rc = rm::MatrixToQuaternion(m, q);
       return Vec{static_cast<double>(rc), static_cast<double>(q.size()), q[0]};
     },
     {0, 1, 7},
     kBits},
    {"to_matrix zero pose", [] { return flatten(rm::to_matrix(kZeros6)); }, kIdentity4, kBits},
    {"to_matrix five values", [] { return flatten(rm::to_matrix(kFive)); }, kIdentity4, kBits},
    {"to_matrix seven values", [] { return flatten(rm::to_matrix(kSeven)); }, kIdentity4, kBits},
    {"rpy_to_quaternion zeros",
     [] {
       return rm::rpy_to_quaternion({0, 0, 0});
     },
     {1, 0, 0, 0},
     kBits},
    {"rpy_to_quaternion two values",
     [] {
       // A wrong length gives four zeros, not the identity quaternion, so the result is no valid
       // rotation.
       return rm::rpy_to_quaternion({0.1, 0.2});
     },
     {0, 0, 0, 0},
     kBits},
    {"quaternion_to_rpy three values",
     [] {
       return rm::quaternion_to_rpy({1, 0, 0});
     },
     {0, 0, 0},
     kBits},
    {"pose_trans five", [] { return rm::pose_trans(kFive, kSix); }, kZeros6, kBits},
    {"pose_trans seven", [] { return rm::pose_trans(kSix, kSeven); }, kZeros6, kBits},
    {"pose_inverse five", [] { return rm::pose_inverse(kFive); }, kZeros6, kBits},
    {"pose_add five", [] { return rm::pose_add(kSix, kFive); }, kZeros6, kBits},
    {"pose_sub five", [] { return rm::pose_sub(kFive, kSix); }, kZeros6, kBits},
    {"pose_equal five", [] { return Vec{double(rm::pose_equal(kFive, kFive, 1.0))}; }, {0}, kBits},
    {"pose_distance five", [] { return Vec{rm::pose_distance(kFive, kSix)}; }, {0}, kBits},
    {"pose_angle_distance five",
     [] { return Vec{rm::pose_angle_distance(kSix, kFive)}; },
     {0},
     kBits},
    {"interpolate_pose five", [] { return rm::interpolate_pose(kFive, kSix, 0.5); }, {}, kBits},
    {"interpolate_pose below 0 copies a", [] { return rm::interpolate_pose(kOutside, kSix, -0.1); },
     kOutside, kBits},
    {"interpolate_pose above 1 copies b", [] { return rm::interpolate_pose(kSix, kOutside, 1.5); },
     kOutside, kBits},
    {"interpolate_pose at 0 normalises",
     [] {
       // An alpha of exactly 0 goes through the interpolation: roll 4.0 comes back as about
       // -2.2832. Below 0 the first pose is returned with its angles as given.
       return rm::interpolate_pose({0.1, 0.2, 0.3, 4.0, 0.2, 0.5}, kSix, 0.0);
     },
     {0.1, 0.2, 0.3, 4.0 - 2 * kPi, 0.2, 0.5},
     1e-12},
    {"pose_equal zero position",
     [] {
       // The position tolerance is relative, so with a zero position no eps helps: even 1e6 times
       // a zero length allows no offset of 1e-9.
       return equalities({0, 0, 0, 0.1, 0.2, 0.3}, {1e-9, 0, 0, 0.1, 0.2, 0.3}, {1e-3, 1, 1e6});
     },
     {0, 0, 0},
     kBits},
    {"pose_equal zero with zero",
     [] {
       // The comparison includes equality: a zero difference passes against a zero limit, even
       // with eps = 0.
       return equalities({0, 0, 0, 0.1, 0.2, 0.3}, {0, 0, 0, 0.1, 0.2, 0.3}, {0.0, 1e-9});
     },
     {1, 1},
     kBits},
    {"pose_equal angles 2pi apart (q against -q)",
     [] {
       // Adding 2pi to roll moves the half angle by pi and negates the quaternion, although the
       // rotation is the same.
       return equalities({1, 2, 3, 0.1, 0.2, 0.3}, {1, 2, 3, 0.1 + 2 * kPi, 0.2, 0.3}, {1e-9});
     },
     {1},
     kBits},
    {"pose_equal relative tolerance",
     [] {
       // The offset of 0.001 against a position length of about 3.742 is a relative difference of
       // 2.7e-4, which lies between the two tolerances.
       return equalities({1, 2, 3, 0.1, 0.2, 0.3}, {1, 2, 3.001, 0.1, 0.2, 0.3}, {1e-6, 1e-3});
     },
     {0, 1},
     kBits},
    {"pose_sub does not rotate positions",
     [] {
       // A composition with the inverse of b would turn the position into (0, -1, 0); plain
       // subtraction keeps (1, 0, 0).
       return rm::pose_sub({1, 0, 0, 0, 0, M_PI_2}, {0, 0, 0, 0, 0, M_PI_2});
     },
     {1, 0, 0, 0, 0, 0},
     1e-12},
    {"pose_add does not rotate positions",
     [] {
       // The transform product would rotate b's (0, 1, 0) to (-1, 0, 0) and end at the origin;
       // plain addition gives (1, 1, 0).
       return rm::pose_add({1, 0, 0, 0, 0, M_PI_2}, {0, 1, 0, 0, 0, 0});
     },
     {1, 1, 0, 0, 0, M_PI_2},
     1e-12},
    {"pose_angle_distance yaw 3 against -3",
     [] {
       // The shorter way round counts: 2pi - 6 = 0.2832, not 6.
       return Vec{rm::pose_angle_distance({0, 0, 0, 0, 0, 3.0}, {0, 0, 0, 0, 0, -3.0})};
     },
     {0.28318530717958651},
     1e-12},
    {"pose_angle_distance half turn",
     [] {
       return Vec{rm::pose_angle_distance(kZeros6, {0, 0, 0, kPi, 0, 0})};
     },
     {kPi},
     1e-12},
    {"slerp_interp q and -q",
     qAndMinusQ,
     {1 / std::sqrt(30.0), 2 / std::sqrt(30.0), 3 / std::sqrt(30.0), 4 / std::sqrt(30.0)},
     1e-15},
    {"slerp_interp at the linear edge takes sine weights",
     [] { return slerpAtEdge(kSlerpEdge, 0.25); },
     {std::cos(kTheta / 4), std::sin(kTheta / 4), 0, 0},
     1e-13},
    {"slerp_interp just above the edge blends linearly",
     [] { return slerpAtEdge(std::nextafter(kSlerpEdge, 2.0), 0.25); },
     {(0.75 + 0.25 * kSlerpEdge) / kLinearNorm, 0.25 * kEdgeSine / kLinearNorm, 0, 0},
     1e-12},
    {"cross",
     [] {
       return rm::cross({1, 2, 3}, {4, 5, 6});
     },
     {-3, 6, -3},
     kBits},
    {"sub",
     [] {
       // Only the first three components are used; the trailing 99 must neither matter nor
       // lengthen the result.
       return rm::sub({1, 2, 3, 99}, {4, 5, 6});
     },
     {-3, -3, -3},
     kBits},
    {"dot",
     [] {
       return Vec{rm::dot({1, 2, 3}, {4, 5, 6})};
     },
     {32},
     kBits},
    {"norm",
     [] {
       return Vec{rm::norm({3, 4, 12})};
     },
     {13},
     kBits},
    {"div_num by zero",
     [] {
       // Division by zero is not intercepted and follows IEEE rules, 0 / 0 giving NaN.
       return rm::div_num({1, -1, 0}, 0.0);
     },
     {kInf, -kInf, kNaN},
     kBits},
};

TEST(RobotMathPose, ExactRules) {
  for (const ExactCase& c : kExact) {
    SCOPED_TRACE(c.name);
    const Vec got = c.run();
    // A wrong length ends the whole test, so later rows are not run; a wrong value is reported and
    // the loop goes on.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const double e = c.expected[i];
      // Tested before the tolerance, because neither comparison below suits a NaN: one depends on
      // its payload, the other always fails.
      if (std::isnan(e)) {
        EXPECT_TRUE(std::isnan(got[i])) << i << ": " << got[i];
      } else if (c.tol == kBits) {
        EXPECT_TRUE(sameBits(got[i], e)) << i << ": " << got[i] << " != " << e;
      } else {
        EXPECT_NEAR(got[i], e, c.tol) << i;
      }
    }
  }
}

// ---- Pitch at +-pi/2 ----

// Every rotation matrix with entries in {-1, 0, 1} and r20 = +-1.
std::vector<Eigen::Matrix3d> axisAlignedPoleRotations() {
  // Builds 16 sign and column combinations and keeps the 8 with determinant +1; the others are
  // reflections.
  std::vector<Eigen::Matrix3d> out;
  for (double s20 : {1.0, -1.0}) {
    for (int first_is_y = 0; first_is_y < 2; ++first_is_y) {
      for (double s0 : {1.0, -1.0}) {
        for (double s1 : {1.0, -1.0}) {
          Eigen::Matrix3d m = Eigen::Matrix3d::Zero();
          m(2, 0) = s20;
          // Column 0 is taken by row 2, so rows 0 and 1 share columns 1 and 2. The flag picks
          // which one row 0 gets, and row 1 takes the other.
          m(0, first_is_y ? 1 : 2) = s0;
          m(1, first_is_y ? 2 : 1) = s1;
          // The determinant is s20 * s0 * s1 when first_is_y is set and its negative otherwise.
          // With s20 = 1 and the flag clear, s0 and s1 must therefore differ in sign.
          if (m.determinant() > 0) out.push_back(m);
        }
      }
    }
  }
  return out;
}

TEST(RobotMathPose, PitchAtThePoleKeepsTheRotation) {
  const std::vector<Eigen::Matrix3d> poles = axisAlignedPoleRotations();
  ASSERT_EQ(poles.size(), 8u);
  for (const Eigen::Matrix3d& m : poles) {
    SCOPED_TRACE(::testing::PrintToString(Vec(m.data(), m.data() + 9)));
    Eigen::Affine3d t = Eigen::Affine3d::Identity();
    t.linear() = m;
    const Vec p = rm::from_matrix(t);
    // Roll and yaw are not unique at the pole, so the rebuilt matrix is compared instead of the
    // angles. An error of 1e-16 in the sine already moves the pitch by about 1.5e-8, hence the
    // wider 1e-7.
    EXPECT_TRUE(rm::to_matrix(p).linear().isApprox(m, 1e-7)) << rm::to_matrix(p).linear();
    EXPECT_NEAR(std::abs(p[4]), kHalfPi, 1e-7);  // asin near 1 is coarse
  }

  // Exactly at the pole, roll and yaw only meet as a sum or difference and the
  // transform carries rounding noise where their individual values would be.
  std::mt19937 gen(7);
  // The seed fixes the generator's output, but the standard leaves the distribution's algorithm
  // open, so the drawn angles can differ between standard libraries.
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  for (int i = 0; i < 200; ++i) {
    // Alternates between the two poles: odd i takes +pi/2, even i takes -pi/2. kHalfPi is only the
    // nearest double, so its cosine is about 6e-17 instead of 0, which feeds the noise mentioned
    // above.
    const Vec pose = {0.1, 0.2, 0.3, angle(gen), i % 2 ? kHalfPi : -kHalfPi, angle(gen)};
    SCOPED_TRACE(::testing::PrintToString(pose));
    const Eigen::Affine3d t = rm::to_matrix(pose);
    const Vec back = rm::from_matrix(t);
    EXPECT_TRUE(rm::to_matrix(back).isApprox(t, 1e-7));
    // Yaw must lie in the half-open range (-pi, pi]. A sum or difference of two angles can leave
    // it, so it has to be wrapped, and -pi itself is excluded.
    EXPECT_GT(back[5], -kPi);
    EXPECT_LE(back[5], kPi);

    // The same round trip by way of quaternions, which does not pass through a matrix.
    const Vec q = rm::rpy_to_quaternion({pose[3], pose[4], pose[5]});
    const Vec rpy = rm::quaternion_to_rpy(q);
    expectQuaternionNearUpToSign(rm::rpy_to_quaternion(rpy), q, 1e-7);
  }
}

// The plain formulas, which hold away from the pole.
Vec plainRpy(double w, double x, double y, double z) {
  // Sine of the pitch, equal to -r20 of the matching matrix.
  const double s = 2 * (w * y - x * z);
  // Results are compared bit for bit with the library, so the grouping and order of the operations
  // are part of the check; an algebraically equal rewrite can change the last digit.
  return {std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y)),
          std::abs(s) < 1 ? std::asin(s) : std::copysign(kHalfPi, s),
          std::atan2(2 * (x * y + w * z), 1 - 2 * (y * y + z * z))};
}

TEST(RobotMathPose, AwayFromThePoleTheFormulasAreUnchanged) {
  std::mt19937 gen(11);
  // Pitch stops about 0.011 rad short of the pole, so the special handling there must not take
  // effect.
  std::uniform_real_distribution<double> angle(-kPi, kPi), pitch(-1.56, 1.56), unit(-1, 1);
  for (int i = 0; i < 500; ++i) {
    const Vec pose = {unit(gen), unit(gen), unit(gen), angle(gen), pitch(gen), angle(gen)};
    const Eigen::Affine3d t = rm::to_matrix(pose);
    Eigen::Matrix3d r;
    // The reference has to start from the same polar rotation factor as from_matrix; using
    // t.linear() directly could differ in the last bits. The cast is needed because the scaling
    // matrix type can't be deduced from a bare nullptr.
    t.computeRotationScaling(&r, static_cast<Eigen::Matrix3d*>(nullptr));
    const Eigen::Quaterniond q(r);
    const Vec expected = plainRpy(q.w(), q.x(), q.y(), q.z());
    const Vec got = rm::from_matrix(t);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(got[3 + k], expected[k])) << i << "/" << k;

    // Second path: the library's own quaternion goes into both sides, so only the angle formulas
    // are compared.
    const Vec quat = rm::rpy_to_quaternion({pose[3], pose[4], pose[5]});
    const Vec rpy = rm::quaternion_to_rpy(quat);
    const Vec plain = plainRpy(quat[0], quat[1], quat[2], quat[3]);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(rpy[k], plain[k])) << i << "/" << k;
  }
}

// ---- Non-finite input ----

TEST(RobotMathPose, NonFiniteInputPropagatesAsNaN) {
  for (double bad : {kNaN, kInf}) {
    SCOPED_TRACE(bad);
    // A non-finite linear part: the SVD refuses it, the angles must still be
    // defined as NaN rather than whatever its unset factors hold.
    Eigen::Affine3d t = Eigen::Affine3d::Identity();
    // One bad element is enough to spoil the three angles, while the translation must come through
    // exactly.
    t.linear()(1, 2) = bad;
    t.translation() = Eigen::Vector3d(1, 2, 3);
    const Vec p = rm::from_matrix(t);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(Vec(p.begin(), p.begin() + 3), Vec({1, 2, 3}));
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(std::isnan(p[i])) << i;

    // The sine and cosine of infinity are NaN, so both bad values lead to the same expectation. A
    // single bad angle reaches each orientation result through the rotation product.
    const Vec pose = {0, 0, 0, 0.1, bad, 0.3};
    const Vec trans = rm::pose_trans(pose, kSix);
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(std::isnan(trans[i])) << i;
    EXPECT_TRUE(std::isnan(rm::pose_angle_distance(pose, kSix)));
    // An alpha strictly inside the range is needed: beyond 0 or 1 the input pose would just be
    // copied. Roll stands for the orientation here; its own input value, 0.1, is finite.
    EXPECT_TRUE(std::isnan(rm::interpolate_pose(pose, kSix, 0.5)[3]));
  }
}

}  // namespace

}  // namespace test_robot_math_pose
