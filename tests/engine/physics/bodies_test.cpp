// Rigid bodies: shapes at rest, bodies added and removed in the middle of a game, code moves,
// kinematic pushes, velocity, constraints and the explosion force.
#include "engine/geometry/mesh.hpp"
#include "engine/physics/physics_impl.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

using namespace physics_test;
using ::testing::Contains;

using BodiesTest = PhysicsTest;

// Each shape comes to rest with its lowest point on the floor (scaled as its object is).
struct RestCase {
  const char* name;
  std::function<void(GameObject*)> build;
  Vec3 scale;
  float restY;
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class RestTest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestTest, ComesToRestOnTheFloor) {
  ground();
  GameObject* o = make("Thing", {0, 3, 0}, GetParam().scale);
  GetParam().build(o);
  auto* rb = o->addComponent<Rigidbody>();
  rb->freezeRotation(true);
  steps(150);
  EXPECT_NEAR(o->transform().position().y, GetParam().restY, 0.02f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestTest,
    ::testing::Values(
        RestCase{"UnitBoxScaledFlat", [](GameObject* o) { o->addComponent<BoxCollider>(); }, {2, 0.1f, 1}, 0.05f},
        RestCase{"BoxWithCentre", [](GameObject* o) { o->addComponent<BoxCollider>(Vec3(1), Vec3(0, 0.5f, 0)); },
                 Vec3(1), 0.0f},
        RestCase{"SphereScaled", [](GameObject* o) { o->addComponent<SphereCollider>(0.5f); }, Vec3(2), 1.0f},
        RestCase{"CapsuleUpright", [](GameObject* o) { o->addComponent<CapsuleCollider>(0.5f, 2.0f, 1); }, Vec3(1),
                 1.0f},
        RestCase{"CapsuleLying", [](GameObject* o) { o->addComponent<CapsuleCollider>(0.5f, 2.0f, 0); }, Vec3(1), 0.5f},
        RestCase{"MeshHullOfCylinder",
                 [](GameObject* o) { o->addComponent<MeshCollider>(&primitiveMesh(Primitive::Cylinder)); },
                 {1, 2, 1},
                 1.0f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BodiesTest, FlatMeshFloorHoldsABallOnItsFace) {
  GameObject* floor = make("Floor", {0, 0, 0}, {10, 1, 10});
  floor->addComponent<MeshCollider>(&primitiveMesh(Primitive::Plane));
  GameObject* b = ball("Ball", {0, 2, 0});
  steps(150);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.02f);
}

TEST_F(BodiesTest, RemovingTheBodyMidGameLeavesTheObjectFixedAsAStaticCollider) {
  ground();
  GameObject* stone = ball("Stone", {0, 5, 0});
  steps(20);
  Vec3 here = stone->transform().position();
  ASSERT_LT(here.y, 4.5f);
  world.destroy(stone->getComponent<Rigidbody>());
  // Several steps in the same frame as the destroy call, and many afterwards.
  world.frame(0.1f);
  steps(30);
  EXPECT_EQ(stone->transform().position(), here);
  EXPECT_EQ(physics().bodyCount(), 0);

  // Its collider stays where it was, solid: another ball comes to rest on it.
  GameObject* top = ball("Top", here + Vec3(0, 2, 0));
  steps(100);
  EXPECT_NEAR(top->transform().position().y, here.y + 1.0f, 0.02f);
  EXPECT_NEAR(top->transform().position().x, here.x, 0.02f);
}

TEST_F(BodiesTest, LandingHandlerRemovesBodyAndStoneStaysWhereItMetThePlane) {
  // The stone's own pattern: on meeting the "Plane" trigger, remove the body and its sphere.
  GameObject* plane = make("Plane", {0, 0, 0}, {4, 0.2f, 4});
  plane->setTag("Plane");
  plane->addComponent<BoxCollider>()->setTrigger(true);
  GameObject* stone = make("Stone", {0, 3, 0});
  stone->addComponent<Rigidbody>();
  stone->addComponent<SphereCollider>(0.3f);
  GameObject* shell = make("Shell", {0, 3, 0}, Vec3(0.4f), &stone->transform());
  shell->addComponent<BoxCollider>();
  Listener* shellHeard = listen(shell);
  Listener* heard = listen(stone);
  int landings = 0;
  heard->onEnterTrigger = [&](Listener& self, Collider& other) {
    if (!other.gameObject().hasTag("Plane") || landings++) return;
    world.destroy(self.getComponent<Rigidbody>());
    world.destroy(self.getComponent<SphereCollider>());
  };
  steps(60);
  EXPECT_EQ(landings, 1);
  Vec3 landed = stone->transform().position();
  EXPECT_GT(landed.y, 0.1f);  // stopped where it met the volume, not on a floor below
  EXPECT_LT(landed.y, 0.6f);
  steps(20);
  EXPECT_EQ(stone->transform().position(), landed);
  // The shell, now static, still overlaps the plane: no second enter, no exit.
  EXPECT_EQ(shellHeard->count("trigger-enter Plane"), 1);
  EXPECT_EQ(shellHeard->count("trigger-exit Plane"), 0);
  EXPECT_EQ(shell->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

TEST_F(BodiesTest, ReleasedMineralGetsItsOwnBodyFallsAndIsCountedByTheBowl) {
  // A landed stone (static) holds a mineral; releasing it adds a body and moves it to the bowl.
  GameObject* bowl = make("MineralsBowl", {0, -2, 0}, {3, 1, 3});
  bowl->addComponent<BoxCollider>()->setTrigger(true);
  Listener* bowlHeard = listen(bowl);
  GameObject* stone = make("Stone", {0, 1, 0});
  stone->addComponent<SphereCollider>(0.3f);
  GameObject* mineral = make("Gold", {0, 1, 0}, Vec3(0.2f), &stone->transform());
  mineral->addComponent<BoxCollider>();
  steps(5);
  ASSERT_EQ(mineral->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  ASSERT_EQ(mineral->transform().position(), Vec3(0, 1, 0));

  mineral->addComponent<Rigidbody>();
  mineral->transform().setParent(&bowl->transform(), true);
  steps(60);
  EXPECT_LT(mineral->transform().position().y, -1.0f);
  EXPECT_THAT(bowlHeard->events, Contains("trigger-enter Gold"));
  EXPECT_EQ(mineral->getComponent<BoxCollider>()->attachedRigidbody(), mineral->getComponent<Rigidbody>());
}

TEST_F(BodiesTest, AddingABodyToAnObjectWithChildCollidersMakesThemOneBody) {
  ground();
  GameObject* root = make("Root", {0, 3, 0});
  GameObject* left = make("Left", {-1, 3, 0}, Vec3(0.5f), &root->transform());
  left->addComponent<BoxCollider>();
  GameObject* right = make("Right", {1, 3, 0}, Vec3(0.5f), &root->transform());
  right->addComponent<BoxCollider>();
  steps(3);
  root->addComponent<Rigidbody>()->freezeRotation(true);
  steps(150);
  // Rests on both children; they kept their places relative to the root.
  EXPECT_NEAR(root->transform().position().y, 0.25f, 0.02f);
  EXPECT_NEAR(right->transform().position().x - left->transform().position().x, 2.0f, 1e-3f);
  EXPECT_EQ(physics().bodyCount(), 1);
  EXPECT_EQ(physics().colliderCount(), 3);
}

TEST_F(BodiesTest, DeactivatedBodyLeavesAtOnceAndComesBackWhereCodePutIt) {
  GameObject* b = ball("Ball", {0, 10, 0});
  steps(10);
  b->setActive(false);
  EXPECT_EQ(physics().bodyCount(), 0);
  b->transform().setPosition({3, 10, 0});
  b->setActive(true);
  steps(1);
  EXPECT_NEAR(b->transform().position().x, 3.0f, 1e-4f);
  EXPECT_LT(b->transform().position().y, 10.0f);
}

// A floor destroyed by a fixed-step hook is out of the very step that follows, even when nothing
// else moved since the last sync (the ball lies still on it).
TEST_F(BodiesTest, AFloorDestroyedBeforeTheStepHoldsNothingInThatStep) {
  struct Remover : Component {
    GameObject* target = nullptr;
    void fixedStep() override {
      if (target) world().destroy(target);
      target = nullptr;
    }
  };
  GameObject* floor = ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  steps(30);
  ASSERT_NEAR(b->transform().position().y, 0.5f, 0.01f);
  b->getComponent<Rigidbody>()->setUseGravity(false);
  steps(2);  // at rest and still: nothing moves between syncs now
  b->getComponent<Rigidbody>()->setUseGravity(true);
  steps(1);
  float rest = b->transform().position().y;
  world.createObject("Remover")->addComponent<Remover>()->target = floor;
  steps(1);
  EXPECT_LT(b->transform().position().y, rest - 1e-4f);
}

TEST_F(BodiesTest, NestedBodiesKeepTheirOwnSimulatedPoses) {
  // A falling parent body must not drag a child body along through the hierarchy.
  GameObject* parent = ball("Parent", {0, 10, 0});
  GameObject* child = make("Child", {3, 10, 0}, Vec3(1), &parent->transform());
  child->addComponent<SphereCollider>();
  child->addComponent<Rigidbody>()->setUseGravity(false);
  GameObject* grand = make("Grand", {6, 10, 0}, Vec3(1), &child->transform());
  grand->addComponent<SphereCollider>();
  grand->addComponent<Rigidbody>()->setVelocity({0, 1, 0});
  grand->getComponent<Rigidbody>()->setUseGravity(false);
  steps(50);
  EXPECT_LT(parent->transform().position().y, 6.0f);
  EXPECT_TRUE(nearlyEqual(child->transform().position(), Vec3(3, 10, 0), 1e-3f));
  EXPECT_TRUE(nearlyEqual(grand->transform().position(), Vec3(6, 11, 0), 1e-3f));
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({3, 20, 0}, {0, -1, 0}, 30, hit));
  EXPECT_EQ(hit.gameObject, child);
  EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);
}

TEST_F(BodiesTest, CodeMovesTeleportDynamicBodiesAndKinematicBodiesPush) {
  ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  steps(5);
  b->transform().setPosition({-4, 0.5f, 0});
  steps(1);
  EXPECT_NEAR(b->transform().position().x, -4.0f, 1e-3f);

  // A kinematic paddle dragged by code into the ball shoves it along +x.
  GameObject* paddle = make("Paddle", {-6, 0.5f, 0}, {0.4f, 1, 2});
  paddle->addComponent<BoxCollider>();
  paddle->addComponent<Rigidbody>()->setKinematic(true);
  Listener* heard = listen(b);
  for (int i = 0; i < 40; ++i) {
    paddle->transform().translate({0.1f, 0, 0}, Space::World);
    steps(1);
  }
  EXPECT_NEAR(paddle->transform().position().x, -2.0f, 1e-3f);  // never moved by the simulation
  EXPECT_GT(b->transform().position().x, -1.9f);
  EXPECT_THAT(heard->events, Contains("enter Paddle"));
}

TEST_F(BodiesTest, VelocityGravityAndConstraints) {
  GameObject* o = make("Drifter", {0, 0, 0});
  o->addComponent<SphereCollider>();
  auto* rb = o->addComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setVelocity({1, 0, 2});
  EXPECT_EQ(rb->velocity(), Vec3(1, 0, 2));  // readable before the first step
  steps(50);
  EXPECT_NEAR(o->transform().position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(o->transform().position().z, 2.0f, 1e-3f);

  rb->setUseGravity(true);
  rb->setVelocity({0, 0, 0});
  steps(50);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);

  rb->setConstraints(RigidbodyConstraints::FreezePositionY);
  rb->setVelocity({0, 0, 0});
  float y = o->transform().position().y;
  rb->addTorque({0, 0, 5}, ForceMode::Impulse);
  steps(10);
  EXPECT_NEAR(o->transform().position().y, y, 1e-4f);
  EXPECT_GT(std::abs(rb->angularVelocity().z), 0.1f);
  rb->freezeRotation(true);
  rb->setAngularVelocity({0, 0, 3});
  steps(2);
  EXPECT_NEAR(rb->angularVelocity().z, 0.0f, 1e-4f);

  // Switching to kinematic stops it where it is.
  rb->setConstraints(RigidbodyConstraints::None);
  rb->setVelocity({0, -5, 0});
  rb->setKinematic(true);
  Vec3 at = o->transform().position();
  steps(10);
  EXPECT_EQ(o->transform().position(), at);
}

// Explosion: the push follows the fall-off and comes from below the centre.
struct BlastCase {
  const char* name;
  ForceMode mode;
  float distance;  // from the centre, along +x
  float expectedSpeed;
};
void PrintTo(const BlastCase& c, std::ostream* os) { *os << c.name; }

class ExplosionTest : public PhysicsTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(ExplosionTest, SpeedFollowsFalloffAndMode) {
  const BlastCase& p = GetParam();
  GameObject* o = make("Piece", {p.distance, 0, 0});
  o->addComponent<SphereCollider>(0.1f);
  auto* rb = o->addComponent<Rigidbody>();
  rb->setMass(2);
  rb->setUseGravity(false);
  rb->addExplosionForce(100, Vec3(0), 8, 0, p.mode);
  steps(1);
  EXPECT_NEAR(glm::length(rb->velocity()), p.expectedSpeed, 1e-3f);
  if (p.expectedSpeed > 0) {
    EXPECT_GT(rb->velocity().x, 0.99f * p.expectedSpeed);
  }
}

INSTANTIATE_TEST_SUITE_P(Blasts, ExplosionTest,
                         // Mass 2, power 100, radius 8: impulse speed = 50 (1 - d/8), force speed = impulse * 0.02.
                         ::testing::Values(BlastCase{"ImpulseNear", ForceMode::Impulse, 2, 37.5f},
                                           BlastCase{"ImpulseHalfway", ForceMode::Impulse, 4, 25.0f},
                                           BlastCase{"ForceHalfway", ForceMode::Force, 4, 0.5f},
                                           BlastCase{"AtTheRadius", ForceMode::Impulse, 8, 0.0f},
                                           BlastCase{"Beyond", ForceMode::Impulse, 9, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BodiesTest, ExplosionThrowsChildrenApartAndUpwardWithModifierThree) {
  GameObject* parent = make("Pieces", {0, 2, 0});
  const Vec3 centre = parent->transform().position();
  std::vector<GameObject*> kids;
  // The last piece sits below the centre: only the upward modifier lifts it.
  const Vec3 offsets[] = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}, {0.3f, -0.3f, 0.3f}};
  for (int i = 0; i < 5; ++i) {
    GameObject* k = make("Piece" + std::to_string(i), centre + offsets[i], Vec3(0.2f), &parent->transform());
    k->addComponent<BoxCollider>();
    k->addComponent<Rigidbody>()->setUseGravity(false);
    kids.push_back(k);
  }
  for (auto* k : kids) {
    auto* rb = k->getComponent<Rigidbody>();
    rb->setUseGravity(true);
    rb->addExplosionForce(100, centre, 8, 3, ForceMode::Force);
  }
  steps(1);
  for (int i = 0; i < 5; ++i) {
    Vec3 v = kids[size_t(i)]->getComponent<Rigidbody>()->velocity();
    Vec2 out = glm::normalize(Vec2(offsets[i].x, offsets[i].z));
    EXPECT_GT(v.y, 1.0f) << i;                                                            // upward
    EXPECT_NEAR(glm::dot(Vec2(v.x, v.z), out), glm::length(Vec2(v.x, v.z)), 1e-4f) << i;  // straight outward
    EXPECT_GT(glm::length(Vec2(v.x, v.z)), 0.1f) << i;
  }
  steps(10);
  for (int i = 0; i < 5; ++i) {
    Vec3 p = kids[size_t(i)]->transform().position() - centre;
    EXPECT_GT(glm::length(Vec2(p.x, p.z)), glm::length(Vec2(offsets[i].x, offsets[i].z)) + 0.05f) << i;
    EXPECT_GT(p.y, offsets[i].y + 0.1f) << i;
  }
}

// What a kinematic body pushes with: the turn of its pose over a step read as a rate about an
// axis, for turns up to a quarter; larger ones are left to Bullet's own reading.
TEST(KinematicTurnTest, ReadsTheAxisAndAngleOfATurn) {
  struct Case {
    btVector3 axis;
    btScalar angle;
    bool read;
  };
  const Case cases[] = {
      {{0, 1, 0}, 0.05f, true}, {{1, 2, 3}, 0.8f, true},   {{-1, 0, 0}, 1.5f, true},
      {{0, 0, 1}, 0, true},     {{2, -1, 1}, 1.7f, false}, {{0, 1, 0}, 3.1f, false},
  };
  const btScalar dt = 0.02f;
  const btMatrix3x3 from(btQuaternion(btVector3(0.3f, -0.5f, 0.8f).normalized(), 2.2f));
  for (const Case& c : cases) {
    btVector3 axis = c.axis.normalized();
    btMatrix3x3 to = btMatrix3x3(btQuaternion(axis, c.angle)) * from;
    btVector3 rate(9, 9, 9);
    ASSERT_EQ(ef::physics_detail::turnRate(from, to, dt, rate), c.read) << c.angle;
    if (!c.read) continue;
    btVector3 want = axis * (c.angle / dt);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rate[i], want[i], 1e-4f * c.angle / dt + 1e-4f) << c.angle << " " << i;
  }
}
