// The front ends' ground for blob shadows: the physics ray cast straight down, triggers passed
// through, and rigid bodies throwing shadows of their own.
#include <gtest/gtest.h>

#include "app/ground_probe.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {

TEST_F(WorldTest, ShadowsFindTheGroundThroughPhysics) {
  GroundQuery q = app::physicsGround();
  // Asked before anything with a collider exists. The next check uses findService, which must
  // still come back null after the query.
  EXPECT_FALSE(q.below(world, {0, 5, 0}, 60).has_value()) << "no physics: nothing below";
  EXPECT_EQ(world.findService<Physics>(), nullptr) << "and asking made none";
  GameObject* shelf = world.createObject("Shelf");
  // The shelf is 0.5 thick around 0.75, so its top is at 1.0. The trigger fills 2.5 to 3.5, right
  // in the ray's way from 5.
  shelf->transform().setPosition({0, 0.75f, 0});
  shelf->addComponent<BoxCollider>(Vec3(4, 0.5f, 4));
  GameObject* mist = world.createObject("Mist");
  mist->transform().setPosition({0, 3, 0});
  mist->addComponent<BoxCollider>(Vec3(4, 1, 4))->setTrigger(true);
  GameObject* stone = world.createObject("Stone");
  stone->addComponent<Rigidbody>()->setKinematic(true);
  frames(1);
  std::optional<GroundHit> hit = q.below(world, {0, 5, 0}, 60);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-3) << "the shelf's top, through the trigger above it";
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3);
  // A reach of 2 ends at 3, inside the trigger and short of the shelf, so a probe that counted
  // triggers would fail here too.
  EXPECT_FALSE(q.below(world, {0, 5, 0}, 2).has_value()) << "out of reach";
  // A rigid body makes an object move alone, even a kinematic one; a collider without one does
  // not.
  EXPECT_TRUE(q.movesAlone(*stone));
  EXPECT_FALSE(q.movesAlone(*shelf));
}

}  // namespace
