// Ray casts: nearest hit, triggers, code moves seen at once, and what a ray cannot see.
#include "tests/engine/physics/physics_fixture.hpp"

using namespace physics_test;

using RaycastTest = PhysicsTest;

TEST_F(RaycastTest, DownwardRayHitsTriggerTaggedPlaneAboveTheFloor) {
  ground();
  GameObject* plane = make("Table", {0, 1, 0}, {4, 0.2f, 4});
  plane->setTag("Plane");
  auto* zone = plane->addComponent<BoxCollider>();
  zone->setTrigger(true);

  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({0.5f, 3, 0}, {0, -1, 0}, 5, hit));
  EXPECT_EQ(hit.collider, zone);
  EXPECT_EQ(hit.gameObject, plane);
  EXPECT_TRUE(hit.gameObject->hasTag("Plane"));
  EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);
  EXPECT_TRUE(nearlyEqual(hit.point, Vec3(0.5f, 1.1f, 0), 1e-3f));
  EXPECT_TRUE(nearlyEqual(hit.normal, Vec3(0, 1, 0), 1e-3f));

  // Asked to ignore triggers, the same ray goes on to the floor; too short, it hits nothing.
  ASSERT_TRUE(physics().raycast({0.5f, 3, 0}, {0, -1, 0}, 5, hit, false));
  EXPECT_EQ(hit.gameObject->name(), "Ground");
  EXPECT_FALSE(physics().raycast({0.5f, 3, 0}, {0, -1, 0}, 1.5f, hit));
  // The free function works on the current world; the direction need not be unit length.
  ASSERT_TRUE(ef::physics::raycast({0.5f, 3, 0}, {0, -7, 0}, 5, hit));
  EXPECT_EQ(hit.gameObject, plane);
}

TEST_F(RaycastTest, SeesCodeMovesAndRemovalsWithoutAStep) {
  GameObject* a = make("A", {0, 0, 5});
  a->addComponent<BoxCollider>();
  GameObject* b = make("B", {0, 0, 10});
  b->addComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.gameObject, a);

  a->transform().setPosition({3, 0, 5});  // dragged aside by code
  ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.gameObject, b);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

  GameObject* parent = make("Parent", {0, 0, 2});
  // Reparented and put at its new parent's origin.
  a->transform().setParent(&parent->transform(), false);
  a->transform().setLocalPosition({0, 0, 0});
  ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.gameObject, a);
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

  world.destroy(a);  // gone at once for ray casts, though it lives to the end of the frame
  ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.gameObject, b);
  b->getComponent<SphereCollider>()->setEnabled(false);
  EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
}

TEST_F(RaycastTest, ARayStartingInsideAColliderPassesOutOfIt) {
  // The mineral's probe starts at its own centre, inside its own collider and its stone.
  GameObject* stone = make("Stone", {0, 1, 0});
  stone->addComponent<SphereCollider>(0.5f);
  GameObject* mineral = make("Gold", {0, 1, 0}, Vec3(0.2f), &stone->transform());
  mineral->addComponent<BoxCollider>();
  GameObject* plane = make("Plane", {0, 0, 0}, {2, 0.1f, 2});
  plane->addComponent<BoxCollider>()->setTrigger(true);
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast(mineral->transform().position(), -mineral->transform().up(), 2, hit));
  EXPECT_EQ(hit.gameObject, plane);
}

TEST_F(RaycastTest, HitsTheRightPartOfABodyAndFollowsItAfterSteps) {
  GameObject* root = make("Root", {0, 0, 0});
  root->addComponent<Rigidbody>()->setUseGravity(false);
  GameObject* near = make("Near", {0, 0, 3}, Vec3(1), &root->transform());
  near->addComponent<BoxCollider>();
  GameObject* far = make("Far", {0, 0, 6}, Vec3(1), &root->transform());
  far->addComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({0, 0, -5}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.gameObject, near);
  EXPECT_EQ(hit.rigidbody, root->getComponent<Rigidbody>());
  ASSERT_TRUE(physics().raycast({0, 0, 20}, {0, 0, -1}, 100, hit));
  EXPECT_EQ(hit.gameObject, far);

  root->getComponent<Rigidbody>()->setVelocity({0, 10, 0});
  steps(10);  // two units up
  EXPECT_FALSE(physics().raycast({0, 0, -5}, {0, 0, 1}, 100, hit));
  ASSERT_TRUE(physics().raycast({0, 2, -5}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.gameObject, near);
}
