// Euler angles and rotations in the engine's convention (left-handed, y up, z forward;
// rotation (x, y, z) is z first, then x, then y about fixed axes; read back in [0, 360)).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

struct EulerCase {
  Vec3 in;
  Vec3 readBack;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackInZeroTo360AndGivesTheSameRotation) {
  const auto& c = GetParam();
  Quat q = eulerToQuat(c.in);
  Vec3 back = quatToEuler(q);
  EXPECT_TRUE(nearlyEqual(back, c.readBack, 1e-3f)) << "got (" << back.x << ", " << back.y << ", " << back.z << ")";
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(back[i], 0.0f);
    EXPECT_LT(back[i], 360.0f);
  }
  EXPECT_TRUE(sameRotation(eulerToQuat(back), q));
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{20, 0, 0}, {20, 0, 0}},
                                           EulerCase{{-45, 0, 0}, {315, 0, 0}}, EulerCase{{270, 0, 0}, {270, 0, 0}},
                                           EulerCase{{54, 180, 0}, {54, 180, 0}}, EulerCase{{46, 180, 0}, {46, 180, 0}},
                                           EulerCase{{80, 180, 0}, {80, 180, 0}}, EulerCase{{0, 180, 0}, {0, 180, 0}},
                                           EulerCase{{20, 270, 0}, {20, 270, 0}}, EulerCase{{0, 0, -90}, {0, 0, 270}},
                                           EulerCase{{10, 20, 30}, {10, 20, 30}}, EulerCase{{0, 0, 240}, {0, 0, 240}},
                                           EulerCase{{0, -1080, 0}, {0, 0, 0}}, EulerCase{{350, 725, 5}, {350, 5, 5}},
                                           // Past 90 degrees of x the same rotation reads back the other way round.
                                           EulerCase{{100, 0, 0}, {80, 180, 180}}),
                         [](const ::testing::TestParamInfo<EulerCase>& p) { return "case" + std::to_string(p.index); });

// Euler angles turn z, then x, then y about the fixed axes: the product of the three turns, to
// the last bit (signed zeros too), whether an angle is zero, negative zero or anything else.
TEST(Rotation, EulerAnglesAreTheProductOfThreeAxisTurnsExactly) {
  const float angles[] = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, 37.5f, -123.25f, 359.9f, 720.0f};
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (float x : angles)
    for (float y : angles)
      for (float z : angles) {
        Quat want = angleAxis(y, kUp) * angleAxis(x, kRight) * angleAxis(z, kForward);
        Quat got = eulerToQuat({x, y, z});
        for (int i = 0; i < 4; ++i)
          ASSERT_TRUE(same(got[i], want[i])) << x << " " << y << " " << z << " component " << i;
      }
}

// Placing a local pose onto a parent's matrix gives the full product's numbers (zeros may
// differ in sign only), turned or not, scaled, mirrored or flattened.
TEST(Compose, OntoAParentIsTheFullProduct) {
  std::mt19937 rng(5);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  const Vec3 scales[] = {{1, 1, 1}, {2, 0.5f, 3}, {-1, 1, 1}, {1, 0, 1}};
  for (int i = 0; i < 400; ++i) {
    Quat pr = glm::normalize(Quat(uni(-1, 1), uni(-1, 1), uni(-1, 1), uni(-1, 1)));
    Mat4 parent =
        composeTRS({uni(-50, 50), uni(-50, 50), uni(-50, 50)}, pr, {uni(0.1f, 3), uni(0.1f, 3), uni(0.1f, 3)});
    Quat r = i % 2 ? Quat(1, 0, 0, 0) : glm::normalize(Quat(uni(-1, 1), uni(-1, 1), uni(-1, 1), uni(-1, 1)));
    Vec3 t(uni(-9, 9), uni(-9, 9), uni(-9, 9));
    Vec3 s = scales[size_t(i) % 4] * uni(0.2f, 2);
    Mat4 want = parent * composeTRS(t, r, s), got = composeOnto(parent, t, r, s);
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) ASSERT_EQ(got[c][k], want[c][k]) << "case " << i << " [" << c << "][" << k << "]";
  }
}

TEST(Rotation, AxesFollowTheLeftHandedConvention) {
  // A positive x tilts forward down; a positive y turns it toward +x; a positive z rolls up
  // toward -x.
  EXPECT_TRUE(nearlyEqual(eulerToQuat({90, 0, 0}) * kForward, {0, -1, 0}));
  EXPECT_TRUE(nearlyEqual(eulerToQuat({0, 90, 0}) * kForward, {1, 0, 0}));
  EXPECT_TRUE(nearlyEqual(eulerToQuat({0, 0, 90}) * kUp, {-1, 0, 0}));
  // z is applied first, then x, then y.
  Quat q = eulerToQuat({30, 40, 50});
  Quat manual = angleAxis(40, kUp) * angleAxis(30, kRight) * angleAxis(50, kForward);
  EXPECT_TRUE(sameRotation(q, manual));
}

TEST(Rotation, LookRotationPointsForwardAlongTheDirection) {
  Quat q = lookRotation({1, 0, 1}, kUp);
  Vec3 f = q * kForward;
  EXPECT_TRUE(nearlyEqual(f, glm::normalize(Vec3(1, 0, 1))));
  EXPECT_TRUE(nearlyEqual(quatToEuler(q), {0, 45, 0}, 1e-3f));
  // Straight up still gives a valid rotation.
  Vec3 up = lookRotation({0, 1, 0}) * kForward;
  EXPECT_TRUE(nearlyEqual(up, {0, 1, 0}));
}

TEST(Rotation, RotateTowardsStepsAtMostTheGivenAngleTheShortWay) {
  Quat a = eulerToQuat({0, 350, 0});
  Quat b = eulerToQuat({0, 10, 0});
  Quat step = rotateTowards(a, b, 5);
  EXPECT_TRUE(nearlyEqual(quatToEuler(step), {0, 355, 0}, 1e-3f));
  EXPECT_TRUE(sameRotation(rotateTowards(a, b, 90), b));
}

TEST(ScalarMath, RepeatDeltaAngleAndSmoothStep) {
  EXPECT_FLOAT_EQ(repeat(2.5f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(repeat(-0.25f, 1.0f), 0.75f);
  EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.5f), 5);
  EXPECT_FLOAT_EQ(smoothStep(0, 10, 2.0f), 10);
  EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.0f), 0);
}

TEST(TransformMath, WorldPoseComposesThroughParents) {
  World world;
  auto* p = world.createObject("P");
  p->transform().setPosition({0, 1, 0});
  p->transform().setEulerAngles({0, 90, 0});
  p->transform().setLocalScale({2, 2, 2});
  auto* c = world.createObject("C", &p->transform());
  c->transform().setLocalPosition({0, 0, 1});
  EXPECT_TRUE(nearlyEqual(c->transform().position(), {2, 1, 0}));
  EXPECT_TRUE(nearlyEqual(c->transform().forward(), {1, 0, 0}));
  EXPECT_TRUE(nearlyEqual(c->transform().worldScale(), {2, 2, 2}));
  c->transform().setPosition({0, 1, 4});
  EXPECT_TRUE(nearlyEqual(c->transform().localPosition(), {-2, 0, 0}));
  EXPECT_TRUE(nearlyEqual(p->transform().inverseTransformPoint({0, 1, 4}), {-2, 0, 0}));
  c->transform().lookAt({10, 1, 4});
  EXPECT_TRUE(nearlyEqual(c->transform().forward(), {1, 0, 0}));
}
