// Drawn poses: a body is pictured between its poses after the last two physics steps, only
// while a picture is drawn; code and checks keep reading the physics pose.
#include "tests/engine/physics/physics_fixture.hpp"

namespace physics_test {

namespace {

class DrawnPosesTest : public PhysicsTest {
 protected:
  // A body sliding along +x at 3 m/s without gravity or friction: a straight line to measure.
  GameObject* slider() {
    GameObject* b = ball("Slider", {0, 5, 0}, 0.25f);
    auto* rb = b->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setVelocity({3, 0, 0});
    return b;
  }
  // What the picture of this frame shows, the way the drawing back end brackets it.
  Vec3 drawn(GameObject* g) {
    world.beginPicture();
    Vec3 p = g->transform().position();
    world.endPicture();
    return p;
  }
};

}  // namespace

TEST_F(DrawnPosesTest, FramesBetweenStepsShowTheBodyAlongTheWayAndCodeSeesThePhysicsPose) {
  GameObject* b = slider();
  auto* rb = b->getComponent<Rigidbody>();
  frames(3, 0.02f);  // two steps on record
  std::vector<float> drawnX, physicsX;
  for (int i = 0; i < 60; ++i) {
    world.frame(1.0f / 60.0f);
    Vec3 physicsPose = b->transform().position();
    uint64_t version = b->transform().version();
    drawnX.push_back(drawn(b).x);
    physicsX.push_back(physicsPose.x);
    EXPECT_EQ(b->transform().position(), physicsPose) << "the physics pose is back after the picture";
    EXPECT_EQ(b->transform().version(), version) << "drawing is no move";
    EXPECT_NEAR(rb->drawnPosition().x, drawnX.back(), 1e-5f);
  }
  int still = 0;
  for (size_t i = 1; i < physicsX.size(); ++i) still += physicsX[i] == physicsX[i - 1];
  EXPECT_GE(still, 9) << "every sixth frame runs no physics step: the physics pose stands still";
  for (size_t i = 1; i < drawnX.size(); ++i)
    EXPECT_NEAR(drawnX[i] - drawnX[i - 1], 3.0f / 60.0f, 1e-4f) << "frame " << i << ": the drawn body moves evenly";
  EXPECT_LT(drawnX.back(), physicsX.back()) << "one step behind the simulation, never ahead of it";
  EXPECT_GT(drawnX.back(), physicsX.back() - 3.0f * 0.02f - 1e-4f);
}

TEST_F(DrawnPosesTest, ATeleportShowsAtOnceAndAFrameMoverShowsWhereItIs) {
  GameObject* b = slider();
  frames(3, 0.02f);
  world.frame(1.0f / 60.0f);
  b->transform().setPosition({-20, 5, 0});  // a script's move between two frames
  world.frame(1.0f / 60.0f);
  EXPECT_NEAR(drawn(b).x, -20, 0.11f) << "drawn at the new place, not part way from the old one";
  world.frame(1.0f / 60.0f);
  EXPECT_NEAR(drawn(b).x, -20 + 3.0f * 2 / 60.0f, 0.07f);

  // A kinematic body that frame code moves (a tween) shows the pose that code gave it.
  GameObject* k = ball("Mover", {0, 0, 5});
  k->getComponent<Rigidbody>()->setKinematic(true);
  frames(3, 0.02f);
  for (int i = 0; i < 10; ++i) {
    world.frame(1.0f / 60.0f);
    k->transform().setPosition({float(i), 0, 5});
    EXPECT_EQ(drawn(k).x, float(i));
  }
}

TEST_F(DrawnPosesTest, ABodyAtRestOrFrozenInTimeKeepsItsPicture) {
  GameObject* b = slider();
  frames(3, 0.02f);
  world.frame(1.0f / 60.0f);
  Vec3 before = drawn(b);
  world.time().setTimeScale(0);
  world.frame(1.0f / 60.0f);
  world.frame(1.0f / 60.0f);
  EXPECT_EQ(drawn(b), before) << "a frozen game shows the same picture";
  world.time().setTimeScale(1);
  GameObject* resting = make("Resting", {3, 0.5f, 3});
  resting->addComponent<BoxCollider>();
  resting->addComponent<Rigidbody>()->setUseGravity(false);
  frames(4, 1.0f / 60.0f);
  EXPECT_EQ(drawn(resting), resting->transform().position());
}

}  // namespace physics_test
