// Limb goals: the two-bone solver through the animator, the IK hook and the weights.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/anim/limb_ik.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

namespace {

// Pins the left hand to a point each time the animator asks, like a game's limb targeting.
class HandPinner : public Component, public AnimatorIKListener {
 public:
  Vec3 point{0};
  int calls = 0;
  // In degrees as quatToEuler returns them, so an animated pitch of -30 is read as 330.
  float armPitchSeen = 0;  // the arm's animated pose, as the hook sees it
  void onAnimatorIK(Animator& a) override {
    ++calls;
    armPitchSeen = quatToEuler(a.bone("LeftUpperArm")->localRotation()).x;
    a.setIKPositionWeight(IKGoal::LeftHand, 1);
    a.setIKPosition(IKGoal::LeftHand, point);
  }
};

// Shoulder at (-0.2, 1.5, 0); upper arm and forearm 0.3 long each, hanging straight down.
class LimbTest : public testing_support::WorldTest {
 protected:
  GameObject* rig = nullptr;
  Transform* upper = nullptr;
  Transform* lower = nullptr;
  Transform* hand = nullptr;
  Animator* anim = nullptr;

  void SetUp() override {
    rig = world.createObject("Rig");
    upper = &world.createObject("LeftUpperArm", &rig->transform())->transform();
    upper->setLocalPosition({-0.2f, 1.5f, 0});
    lower = &world.createObject("LeftLowerArm", upper)->transform();
    lower->setLocalPosition({0, -0.3f, 0});
    hand = &world.createObject("LeftHand", lower)->transform();
    hand->setLocalPosition({0, -0.3f, 0});
    anim = rig->addComponent<Animator>();
    AnimState wave;
    wave.name = "Wave";
    // Swings the straight arm 30 degrees forward: the hand ends 0.6 * cos 30 = 0.52 below the
    // shoulder and 0.6 * sin 30 = 0.3 ahead of it.
    wave.pose = [](AnimPose& p) { p.rotate("LeftUpperArm", Vec3(-30, 0, 0)); };
    anim->addState(wave);
  }

  // A solve may turn the joints but not stretch the bones. Absolute values are summed so that a
  // long bone cannot cancel a short one.
  float boneLengthsError() const {
    return std::abs(glm::length(lower->position() - upper->position()) - 0.3f) +
           std::abs(glm::length(hand->position() - lower->position()) - 0.3f);
  }
};

}  // namespace

// The weight moves the target along the straight line from the animated hand to the goal. The goal
// is 0.54 from the shoulder and the animated hand 0.6, so each mix stays within reach.
TEST_F(LimbTest, PositionWeightBlendsBetweenTheAnimatedHandAndTheGoal) {
  frames(1);
  const Vec3 animated = hand->position();
  const Vec3 goal{-0.1f, 1.1f, 0.35f};
  for (float w : {0.0f, 0.5f, 1.0f}) {
    anim->setIKPosition(IKGoal::LeftHand, goal);
    anim->setIKPositionWeight(IKGoal::LeftHand, w);
    // The second frame exposes a solve that builds on the previous one instead of the fresh pose:
    // at weight 0.5 the hand would end three quarters of the way to the goal.
    frames(2);
    Vec3 expected = glm::mix(animated, goal, w);
    EXPECT_LT(glm::length(hand->position() - expected), 1e-3f) << "weight " << w;
    EXPECT_LT(boneLengthsError(), 1e-4f);
  }
  anim->setIKPositionWeight(IKGoal::LeftHand, 0);
  frames(1);
  EXPECT_LT(glm::length(hand->position() - animated), 1e-5f) << "back to the animated pose once the weight is 0";
}

TEST_F(LimbTest, ReachesGoalsAllAroundAndStretchesTowardOnesOutOfReach) {
  const Vec3 shoulder{-0.2f, 1.5f, 0};
  anim->setIKPositionWeight(IKGoal::LeftHand, 1);
  // These lie 0.4, 0.45, 0.5, 0.47 and 0.11 from the shoulder, within the 0.6 of a stretched arm;
  // the last folds the elbow to about 21 degrees.
  for (Vec3 goal : {Vec3(-0.2f, 1.1f, 0), Vec3(-0.6f, 1.5f, 0.2f), Vec3(-0.2f, 1.9f, 0.3f), Vec3(0.1f, 1.3f, -0.3f),
                    Vec3(-0.2f, 1.45f, 0.1f)}) {
    anim->setIKPosition(IKGoal::LeftHand, goal);
    frames(1);
    EXPECT_LT(glm::length(hand->position() - goal), 1e-3f) << goal.x << " " << goal.y << " " << goal.z;
    EXPECT_LT(boneLengthsError(), 1e-4f);
  }
  const Vec3 far{-0.2f, 1.5f, 2.0f};
  anim->setIKPosition(IKGoal::LeftHand, far);
  frames(1);
  Vec3 reach = hand->position() - shoulder;
  EXPECT_NEAR(glm::length(reach), 0.6f, 1e-3f);
  EXPECT_GT(glm::dot(glm::normalize(reach), glm::normalize(far - shoulder)), 0.9999f);
}

// Two bones in one line define no plane to bend in, so the solver has to choose the side. With the
// goal 0.4 away, the elbow stands sqrt(0.09 - 0.04) = 0.22 off the line.
TEST_F(LimbTest, StraightArmBendsItsElbowBackward) {
  AnimState hang;
  hang.name = "Hang";
  anim->addState(hang);
  anim->play("Hang");
  anim->setIKPositionWeight(IKGoal::LeftHand, 1);
  anim->setIKPosition(IKGoal::LeftHand, {-0.2f, 1.1f, 0});  // straight below, nearer than full reach
  frames(1);
  EXPECT_LT(lower->position().z, -0.05f);
  EXPECT_LT(glm::length(hand->position() - Vec3(-0.2f, 1.1f, 0)), 1e-3f);
}

// The goal is 0.49 away, which puts the elbow about 0.17 off the line. Bent to the other side,
// side.z would be about -0.16 instead of 0.16, so its sign tells the two apart.
TEST_F(LimbTest, ABentElbowKeepsTheSideItIsBentTo) {
  AnimState odd;
  odd.name = "Odd";
  odd.pose = [](AnimPose& p) { p.rotate("LeftLowerArm", Vec3(60, 0, 0)); };  // forearm back: elbow ahead
  anim->addState(odd);
  anim->play("Odd");
  anim->setIKPositionWeight(IKGoal::LeftHand, 1);
  anim->setIKPosition(IKGoal::LeftHand, {-0.2f, 1.05f, 0.2f});
  frames(1);
  EXPECT_LT(glm::length(hand->position() - Vec3(-0.2f, 1.05f, 0.2f)), 1e-3f);
  Vec3 line = glm::normalize(Vec3(-0.2f, 1.05f, 0.2f) - upper->position());
  Vec3 elbow = lower->position() - upper->position();
  Vec3 side = elbow - line * glm::dot(elbow, line);
  EXPECT_GT(side.z, 0.02f) << "the elbow stays in front of the shoulder-hand line";
}

TEST_F(LimbTest, RotationWeightTurnsTheHandToTheGoalRotation) {
  Quat goal = eulerToQuat({20, 70, 10});
  anim->setIKRotation(IKGoal::LeftHand, goal);
  anim->setIKRotationWeight(IKGoal::LeftHand, 1);
  frames(1);
  EXPECT_TRUE(sameRotation(hand->rotation(), goal, 1e-4f));
  EXPECT_EQ(anim->getIKRotationWeight(IKGoal::LeftHand), 1.0f);
  // Read back with no frame in between, so the limit shows in the weight itself and not just in
  // the solve.
  anim->setIKRotationWeight(IKGoal::LeftHand, 3);
  EXPECT_EQ(anim->getIKRotationWeight(IKGoal::LeftHand), 1.0f) << "weights are kept within [0, 1]";
}

TEST_F(LimbTest, HookRunsEachFrameAfterThePoseAndItsGoalsApplyTheSameFrame) {
  auto* pin = rig->addComponent<HandPinner>();
  pin->point = {-0.3f, 1.2f, 0.3f};
  frames(3);
  EXPECT_EQ(pin->calls, 3);
  EXPECT_NEAR(pin->armPitchSeen, 330.0f, 0.01f) << "the hook sees the animated pose, not last frame's solve";
  EXPECT_LT(glm::length(hand->position() - pin->point), 1e-3f);

  // Checked after a single frame: a goal applied one frame late would leave the hand at the old
  // point.
  pin->point = {-0.1f, 1.3f, 0.25f};
  frames(1);
  EXPECT_LT(glm::length(hand->position() - pin->point), 1e-3f);

  // This skips the solve as well as the hook: nothing here sets the weight back to 0, yet the hand
  // returns to the wave.
  anim->ikPass = false;
  frames(2);
  EXPECT_EQ(pin->calls, 4);
  EXPECT_GT(glm::length(hand->position() - pin->point), 0.05f) << "without the pass the arm is just animated";

  // Listeners that join later are heard from their first frame; removed ones no more.
  anim->ikPass = true;
  auto* second = rig->addComponent<HandPinner>();
  second->point = pin->point;
  frames(1);
  EXPECT_EQ(second->calls, 1);
  rig->removeComponent(pin);
  frames(2);
  EXPECT_EQ(second->calls, 3);
}

TEST(LimbSolver, FromToRotationTakesOneDirectionOntoAnother) {
  // Covers opposite directions, whose zero cross product gives no axis, vectors passed in without
  // being unit length, and equal directions, which need no turn.
  for (auto [u, v] : {std::pair{kForward, kRight}, {kUp, -kUp}, {Vec3(1, 2, 3), Vec3(-2, 0.5f, 1)}, {kRight, kRight}}) {
    Vec3 r = fromToRotation(u, v) * glm::normalize(u);
    EXPECT_LT(glm::length(r - glm::normalize(v)), 1e-5f);
  }
}
