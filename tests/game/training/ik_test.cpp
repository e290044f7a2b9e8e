// Limb targeting on the runner, and switching its body between physics and frozen.
#include "engine/anim/animator.hpp"
#include "engine/character/humanoid.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/training/ik_control.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

namespace {

// Builds one humanoid with an IKControl aimed at four points for each test; pass() runs one
// animation update, after which goals and weights are read back from the animator.
class IKTest : public testing_support::WorldTest {
 protected:
  GameObject* body = nullptr;
  Animator* anim = nullptr;
  IKControl* ik = nullptr;
  GameObject* points[4] = {};  // right hand, left hand, right foot, left foot

  void SetUp() override {
    world.makeCurrent();
    world.beginBuild();
    HumanoidLook look;
    look.controls = false;
    body = buildHumanoid(world, look);
    anim = body->getComponent<Animator>();
    ik = body->addComponent<IKControl>();
    ik->player = body;
    const Vec3 at[4] = {{0.4f, 1.3f, 0.3f}, {-0.4f, 1.3f, 0.3f}, {0.15f, 0.2f, 0.3f}, {-0.15f, 0.2f, 0.3f}};
    for (int i = 0; i < 4; ++i) {
      points[i] = world.createObject("Point" + std::to_string(i));
      points[i]->transform().setPosition(at[i]);
    }
    // The order right hand, left hand, right foot, left foot must match the fields of IKPoints,
    // since the list fills them by position.
    ik->IKPoints = {points[0], points[1], points[2], points[3]};
    world.endBuild();
  }
  void pass() { anim->update(1.0f / 60); }
  // Position and rotation weights in one number: 2 when both are at 1, 0 when both are off.
  float weights(IKGoal g) const { return anim->getIKPositionWeight(g) + anim->getIKRotationWeight(g); }
};

}  // namespace

TEST_F(IKTest, ActivePinsEveryLimbToItsPointAndInactiveReleasesOnlyTheRightHand) {
  ik->ikActive = true;
  pass();
  for (IKGoal g : {IKGoal::RightHand, IKGoal::LeftHand, IKGoal::RightFoot, IKGoal::LeftFoot})
    EXPECT_FLOAT_EQ(weights(g), 2) << int(g);
  EXPECT_EQ(anim->getIKPosition(IKGoal::LeftFoot), points[3]->transform().position());
  EXPECT_EQ(anim->getIKPosition(IKGoal::RightHand), points[0]->transform().position());

  // The release is judged after an active pass, so the weights of 2 on the other three limbs are
  // left over from that pass.
  ik->ikActive = false;
  pass();
  EXPECT_FLOAT_EQ(weights(IKGoal::RightHand), 0);
  for (IKGoal g : {IKGoal::LeftHand, IKGoal::RightFoot, IKGoal::LeftFoot})
    EXPECT_FLOAT_EQ(weights(g), 2) << "left as they were: " << int(g);
}

TEST_F(IKTest, AnEmptyPointIsSkippedTheOthersStillPinned) {
  ik->IKPoints.leftHand = nullptr;
  // A marker goal far from the point, written first so that overwriting it would show.
  anim->setIKPosition(IKGoal::LeftHand, {9, 9, 9});
  ik->ikActive = true;
  pass();
  EXPECT_EQ(anim->getIKPosition(IKGoal::LeftHand), Vec3(9, 9, 9)) << "no goal set for the empty point";
  EXPECT_FLOAT_EQ(weights(IKGoal::LeftHand), 2) << "its weights are still set";
  EXPECT_EQ(anim->getIKPosition(IKGoal::RightFoot), points[2]->transform().position());
}

TEST_F(IKTest, NothingIsSetWhileTheAnimatorIsSwitchedOff) {
  ik->ikActive = true;
  anim->setEnabled(false);
  // Called past the animator's own update, so the component itself must check that the animator is
  // enabled. ikActive is on, which leaves the disabled animator as the reason for weights of 0.
  ik->onAnimatorIK(*anim);  // even when asked directly
  for (IKGoal g : {IKGoal::RightHand, IKGoal::LeftHand, IKGoal::RightFoot, IKGoal::LeftFoot})
    EXPECT_FLOAT_EQ(weights(g), 0) << int(g);
}

TEST_F(IKTest, DisableRagdollFreezesEveryBodyAndColliderAndHandsThemBack) {
  // A second body and collider on a bone show that the switch reaches below the root and not just
  // the runner's own components.
  GameObject* arm = &anim->bone("RightUpperArm")->gameObject();
  auto* armBody = arm->addComponent<Rigidbody>();
  auto* armCollider = arm->addComponent<BoxCollider>(Vec3(0.1f));
  auto* root = body->getComponent<Rigidbody>();
  auto* capsule = body->getComponent<CapsuleCollider>();
  // The argument runs against the name: false freezes the bodies and turns the colliders off, true
  // frees the bodies and turns the colliders on.
  ik->DisableRagdoll(false);
  EXPECT_TRUE(root->isKinematic() && armBody->isKinematic());
  EXPECT_FALSE(capsule->enabled() || armCollider->enabled());
  ik->DisableRagdoll(true);
  EXPECT_FALSE(root->isKinematic() || armBody->isKinematic());
  EXPECT_TRUE(capsule->enabled() && armCollider->enabled());
}
