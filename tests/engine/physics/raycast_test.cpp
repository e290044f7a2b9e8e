// Ray casts: nearest hit, triggers, code moves seen at once, and what a ray cannot see.
#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>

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
  ASSERT_TRUE(ef::physics::raycast(world, {0.5f, 3, 0}, {0, -7, 0}, 5, hit));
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

// Boxes, spheres and capsules are met in closed form. Checked two ways on turned, scaled and
// grouped shapes: by point containment along the ray (the hit lies on the surface of what it
// names, the normal points out of it, nothing is crossed before it), and against Bullet's
// general convex cast on the same shapes, which stops within about a centimetre of a surface.
TEST_F(RaycastTest, ClosedFormHitsLieOnTheFirstSurfaceAndAgreeWithBullet) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld reference(&dispatcher, &broadphase, &config);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  auto bt = [](const Vec3& v) { return btVector3(v.x, v.y, v.z); };
  auto place = [&](std::unique_ptr<btCollisionShape> s, const Transform& t) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(s.get());
    Quat q = t.rotation();
    o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(t.position())));
    reference.addCollisionObject(o.get());
    shapes.push_back(std::move(s));
    objects.push_back(std::move(o));
  };
  std::vector<Collider*> colliders;
  // Whether the world point p lies inside c (scale is used on boxes only here).
  auto inside = [](const Collider& c, const Vec3& p) {
    const Transform& t = c.transform();
    Vec3 l = glm::inverse(t.rotation()) * (p - t.position());
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
      Vec3 h = b->size() * t.worldScale() * 0.5f;
      return std::abs(l.x) <= h.x && std::abs(l.y) <= h.y && std::abs(l.z) <= h.z;
    }
    if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return glm::length(l) <= s->radius();
    auto& cap = dynamic_cast<const CapsuleCollider&>(c);
    Vec3 axis(0);
    axis[cap.axis()] = 1;
    float half = cap.height() * 0.5f - cap.radius();
    return glm::length(l - axis * std::clamp(glm::dot(l, axis), -half, half)) <= cap.radius();
  };
  auto reachOf = [](const Collider& c) {  // a sphere about the centre that holds the shape
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return glm::length(b->size() * c.transform().worldScale()) / 2;
    if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return s->radius();
    return dynamic_cast<const CapsuleCollider&>(c).height() / 2;
  };

  std::mt19937 rng(7);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto turn = [&] { return glm::normalize(Quat(uni(-1, 1), uni(-1, 1), uni(-1, 1), uni(-1, 1))); };
  auto shapeFor = [&](GameObject* g, int kind) {
    Vec3 s = g->transform().worldScale();
    if (kind == 0) {
      Vec3 size(uni(0.2f, 3), uni(0.2f, 3), uni(0.2f, 3));
      colliders.push_back(g->addComponent<BoxCollider>(size));
      place(std::make_unique<btBoxShape>(bt(size * s * 0.5f)), g->transform());
    } else if (kind == 1) {
      float r = uni(0.2f, 2);
      colliders.push_back(g->addComponent<SphereCollider>(r));
      place(std::make_unique<btSphereShape>(r), g->transform());
    } else {
      float r = uni(0.2f, 1), h = 2 * r + uni(0, 3);
      int axis = int(rng() % 3);
      colliders.push_back(g->addComponent<CapsuleCollider>(r, h, axis));
      std::unique_ptr<btCollisionShape> cap;
      if (axis == 0)
        cap = std::make_unique<btCapsuleShapeX>(r, h - 2 * r);
      else if (axis == 2)
        cap = std::make_unique<btCapsuleShapeZ>(r, h - 2 * r);
      else
        cap = std::make_unique<btCapsuleShape>(r, h - 2 * r);
      place(std::move(cap), g->transform());
    }
  };
  for (int i = 0; i < 45; ++i) {
    Vec3 scale = i % 6 == 0 ? Vec3(uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)) : Vec3(1);
    GameObject* g = make("S" + std::to_string(i), {uni(-10, 10), uni(-10, 10), uni(-10, 10)}, scale);
    g->transform().setRotation(turn());
    shapeFor(g, i % 3);
  }
  // Parts of moving bodies are the children of one compound each.
  for (int i = 0; i < 6; ++i) {
    GameObject* body = make("Body" + std::to_string(i), {uni(-10, 10), uni(-10, 10), uni(-10, 10)});
    body->transform().setRotation(turn());
    body->addComponent<Rigidbody>()->setKinematic(true);
    for (int k = 0; k < 3; ++k) {
      GameObject* part = make("Part" + std::to_string(i) + std::to_string(k), Vec3(0), Vec3(1), &body->transform());
      part->transform().setLocalPosition({float(k - 1) * 1.8f, 0, 0});
      part->transform().setLocalRotation(turn());
      shapeFor(part, k);
    }
  }

  int hits = 0, agreed = 0;
  for (int n = 0; n < 1200; ++n) {
    Vec3 centre = colliders[size_t(n) % colliders.size()]->transform().position();
    Vec3 from(uni(-14, 14), uni(-14, 14), uni(-14, 14)), dir = centre - from;
    if (n % 10 == 0) {  // from inside a shape
      from = centre;
      dir = Vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1));
    }
    if (glm::length(dir) < 1e-3f) continue;
    dir = glm::normalize(dir);
    float reach = 40;
    RaycastHit got;
    bool hit = physics().raycast(from, dir, reach, got);
    SCOPED_TRACE("ray " + std::to_string(n));
    float until = hit ? got.distance - 0.003f : reach;
    for (Collider* c : colliders) {
      if (inside(*c, from)) continue;  // not seen from within
      // Marched in 5 mm steps where the ray passes within the shape's bounding sphere.
      Vec3 off = c->transform().position() - from;
      float along = glm::dot(off, dir), r = reachOf(*c), miss2 = glm::dot(off, off) - along * along;
      if (miss2 > r * r) continue;
      float halfChord = std::sqrt(r * r - miss2);
      for (float t = std::max(0.0f, along - halfChord); t < std::min(until, along + halfChord); t += 0.005f)
        ASSERT_FALSE(inside(*c, from + dir * t)) << c->gameObject().name() << " at " << t;
    }
    btCollisionWorld::ClosestRayResultCallback want(bt(from), bt(from + dir * reach));
    reference.rayTest(want.m_rayFromWorld, want.m_rayToWorld, want);
    if (!hit) continue;
    ++hits;
    Vec3 p = from + dir * got.distance;
    EXPECT_TRUE(nearlyEqual(got.point, p, 1e-4f));
    EXPECT_FALSE(inside(*got.collider, p - dir * 0.002f));
    EXPECT_TRUE(inside(*got.collider, p + dir * 0.002f));
    EXPECT_NEAR(glm::length(got.normal), 1.0f, 1e-4f);
    EXPECT_FALSE(inside(*got.collider, p + got.normal * 0.003f));
    EXPECT_TRUE(inside(*got.collider, p - got.normal * 0.003f));
    EXPECT_LT(glm::dot(got.normal, dir), 0.0f);
    // Bullet's nearest hit, where it is on the same shape: the same place, within its tolerance
    // (a centimetre across the surface is more along a slanted ray).
    if (!want.hasHit()) continue;
    btVector3 wp = want.m_hitPointWorld;
    if (!inside(*got.collider, Vec3(wp.x(), wp.y(), wp.z()) + dir * 0.015f)) continue;
    ++agreed;
    float slant = std::max(-glm::dot(dir, got.normal), 0.2f);
    EXPECT_NEAR(got.distance, want.m_closestHitFraction * reach, 0.012f / slant);
  }
  EXPECT_GT(hits, 700);
  EXPECT_GT(agreed, hits * 9 / 10);
  for (auto& o : objects) reference.removeCollisionObject(o.get());
}
