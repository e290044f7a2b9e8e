// One physics step of the forge table: 10 resting stones (a body with four child colliders
// each), a kinematic hammer dragged by code every step and four trigger volumes, one of them
// under all the stones. Budget: 0.2 ms per step.
//
// BM_ForgeStep        the engine's whole step: push code moves, simulate, write poses back,
//                     work out and deliver contact and trigger events to listening components
// BM_ForgeStepFloor   Bullet alone stepping the same bodies and shapes, with no transforms and
//                     no events; the engine's overhead is the ratio of the two
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"

namespace {

using namespace ef;

// The same forge scene is built twice, once from the engine's objects and once from plain Bullet
// objects, and each copy is stepped by its own benchmark. Both take their layout from stoneSpot,
// kPartOffset and hammerAt, so a change there moves both copies, while the sizes are written out
// in each and have to be kept equal by hand. Each constructor runs 150 settling steps; the timed
// loop then moves the hammer one place along its circle and steps physics once per iteration.
constexpr int kStones = 10;
constexpr float kDt = 0.02f;

// Two rows of five on the table, whose top is at y = 0. Stone 7 gets x = -0.8 + 0.4 * 2 = 0 and z
// = -0.4 + 0.8 * 1 = 0.4. With a shell radius of 0.15 a stone starts 0.01 above the table. An
// eleventh stone would land at z = 1.2, past the table's edge at z = 1.
Vec3 stoneSpot(int i) { return {-0.8f + 0.4f * float(i % 5), 0.16f, -0.4f + 0.8f * float(i / 5)}; }
// The four parts of a stone, relative to its root: a shell and three minerals inside it.
const Vec3 kPartOffset[4] = {{0, 0, 0}, {0.05f, -0.05f, 0}, {-0.05f, -0.05f, 0.03f}, {0, -0.06f, -0.05f}};
// A circle of radius 0.6, one turn in about 126 steps. The position depends on the step alone, so
// both benchmarks drag the hammer along the same path. Its strike volume reaches down to y = 0.4,
// above the resting stones, whose tops are near 0.3.
Vec3 hammerAt(int step) {
  float a = float(step) * 0.05f;
  return {0.6f * std::cos(a), 0.6f, 0.6f * std::sin(a)};
}

// Stay events count once per delivery, so a resting contact keeps adding to the total, whereas a
// trigger pair adds only when it begins or ends.
struct Counter : Component {
  int heard = 0;
  void onContactEnter(const Contact&) override { ++heard; }
  void onContactStay(const Contact&) override { ++heard; }
  void onTriggerBegin(Collider&) override { ++heard; }
  void onTriggerEnd(Collider&) override { ++heard; }
};

struct Forge {
  World world;
  GameObject* hammer = nullptr;
  std::vector<Counter*> counters;

  Forge() {
    GameObject* table = world.createObject("Table");
    table->transform().setPosition({0, -0.1f, 0});
    table->transform().setLocalScale({2.4f, 0.2f, 2});
    table->addComponent<BoxCollider>();
    // Trigger volumes: the landing plane over the whole table, the bowl, two more elsewhere.
    const Vec3 zones[4][2] = {{{0, 0.1f, 0}, {2.4f, 0.4f, 2}},
                              {{2, 0, 0}, {0.6f, 0.4f, 0.6f}},
                              {{-2, 0, 0}, {0.6f, 0.4f, 0.6f}},
                              {{0, 0, 2}, {1, 1, 0.2f}}};
    // Each entry is a position, then a scale. The first zone spans y from -0.1 to 0.3 and holds
    // the resting stones; the other three lie clear of the table.
    for (auto& z : zones) {
      GameObject* o = world.createObject("Zone");
      o->setTag("Plane");
      o->transform().setPosition(z[0]);
      o->transform().setLocalScale(z[1]);
      o->addComponent<BoxCollider>()->setTrigger(true);
      counters.push_back(o->addComponent<Counter>());
    }
    for (int i = 0; i < kStones; ++i) {
      GameObject* root = world.createObject("Stone");
      root->transform().setPosition(stoneSpot(i));
      root->addComponent<Rigidbody>();
      // The listener sits on the root beside the body, while the colliders that touch things are
      // on the children.
      counters.push_back(root->addComponent<Counter>());
      for (int k = 0; k < 4; ++k) {
        GameObject* part = world.createObject(k == 0 ? "Shell" : "Mineral", &root->transform());
        part->transform().setLocalPosition(kPartOffset[k]);
        if (k == 0)
          part->addComponent<SphereCollider>(0.15f);
        else
          part->addComponent<BoxCollider>(Vec3(0.06f));
      }
    }
    hammer = world.createObject("Hammer");
    hammer->transform().setPosition(hammerAt(0));
    hammer->addComponent<Rigidbody>()->setKinematic(true);
    hammer->addComponent<BoxCollider>(Vec3(0.3f, 0.1f, 0.1f));
    // As a child of the hammer, the strike volume follows it through the transform; Floor has no
    // such link and moves its own by hand.
    GameObject* head = world.createObject("Strike", &hammer->transform());
    head->transform().setLocalPosition({0, -0.1f, 0});
    head->addComponent<BoxCollider>(Vec3(0.2f))->setTrigger(true);
    counters.push_back(head->addComponent<Counter>());
    // Let the stones settle.
    for (int s = 0; s < 150; ++s) world.frame(kDt);
  }
  int heard() const {
    int n = 0;
    for (auto* c : counters) n += c->heard;
    return n;
  }
};

void BM_ForgeStep(benchmark::State& state) {
  Forge f;
  Physics& physics = Physics::of(f.world);
  int step = 0;
  // The settling frames have already raised the counters, so their total is taken off the result.
  int before = f.heard();
  for (auto _ : state) {
    // The constructor left the hammer at step 0, so the first timed place is step 1. The counter
    // also equals the number of iterations, which the events/step figure divides by.
    f.hammer->transform().setPosition(hammerAt(++step));
    physics.fixedStep();
  }
  state.counters["events/step"] = double(f.heard() - before) / double(step);
  state.counters["bodies"] = physics.bodyCount();
  state.counters["colliders"] = physics.colliderCount();
}
BENCHMARK(BM_ForgeStep)->Unit(benchmark::kMicrosecond);

// The same scene built straight on Bullet.
struct Floor {
  // Declaration order matters: the world takes the addresses of the four members above it, and the
  // objects, declared after the shapes they point to, are destroyed before them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  btRigidBody* hammer = nullptr;

  template <class S, class... A>
  S* shape(A&&... a) {
    // Bullet doesn't own shapes, not even the children of a compound, so each is kept here for as
    // long as the Floor lives.
    auto s = std::make_unique<S>(std::forward<A>(a)...);
    S* raw = s.get();
    shapes.push_back(std::move(s));
    return raw;
  }
  btCollisionObject* fixed(btCollisionShape* s, btVector3 at, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(s);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    // Overlaps with the volume are still found, but the solver doesn't push bodies out of it.
    if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The mask leaves out other static objects, so the table and the trigger volumes are never
    // paired with each other.
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.push_back(std::move(o));
    return objects.back().get();
  }
  btRigidBody* body(btCollisionShape* s, float mass, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    // A mass of zero makes the body immovable to forces, and its inertia stays zero.
    if (mass > 0) s->calculateLocalInertia(mass, inertia);
    auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, s, inertia));
    b->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    b->forceActivationState(DISABLE_DEACTIVATION);  // the engine keeps bodies awake too
    btRigidBody* raw = b.get();
    world.addRigidBody(raw);
    objects.push_back(std::move(b));
    return raw;
  }

  Floor() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet boxes take half extents: the engine's 2.4 x 0.2 x 2 table becomes 1.2, 0.1, 1.
    fixed(shape<btBoxShape>(btVector3(1.2f, 0.1f, 1)), btVector3(0, -0.1f, 0), false);
    fixed(shape<btBoxShape>(btVector3(1.2f, 0.2f, 1)), btVector3(0, 0.1f, 0), true);
    fixed(shape<btBoxShape>(btVector3(0.3f, 0.2f, 0.3f)), btVector3(2, 0, 0), true);
    fixed(shape<btBoxShape>(btVector3(0.3f, 0.2f, 0.3f)), btVector3(-2, 0, 0), true);
    fixed(shape<btBoxShape>(btVector3(0.5f, 0.5f, 0.1f)), btVector3(0, 0, 2), true);
    for (int i = 0; i < kStones; ++i) {
      auto* c = shape<btCompoundShape>();
      for (int k = 0; k < 4; ++k) {
        // The cast gives both branches of the choice one pointer type; sphere and box pointers
        // don't convert to each other.
        btCollisionShape* part = k == 0 ? static_cast<btCollisionShape*>(shape<btSphereShape>(0.15f))
                                        : shape<btBoxShape>(btVector3(0.03f, 0.03f, 0.03f));
        c->addChildShape(
            btTransform(btQuaternion::getIdentity(), btVector3(kPartOffset[k].x, kPartOffset[k].y, kPartOffset[k].z)),
            part);
      }
      Vec3 p = stoneSpot(i);
      body(c, 1, btVector3(p.x, p.y, p.z));
    }
    auto* hc = shape<btCompoundShape>();
    hc->addChildShape(btTransform::getIdentity(), shape<btBoxShape>(btVector3(0.15f, 0.05f, 0.05f)));
    Vec3 h = hammerAt(0);
    hammer = body(hc, 0, btVector3(h.x, h.y, h.z));
    hammer->setCollisionFlags(hammer->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    auto* strike = fixed(shape<btBoxShape>(btVector3(0.1f, 0.1f, 0.1f)), btVector3(h.x, h.y - 0.1f, h.z), true);
    strikeVolume = strike;
    // Zero substeps makes Bullet advance by exactly kDt per call, with no leftover time carried
    // over.
    for (int s = 0; s < 150; ++s) world.stepSimulation(kDt, 0, kDt);
  }
  btCollisionObject* strikeVolume = nullptr;

  // Members are destroyed in reverse order, objects before the world, so the world has to let go
  // of them first. Rigid bodies and plain collision objects have separate removal calls; upcast
  // returns null for the latter.
  ~Floor() {
    for (auto& o : objects) {
      if (auto* b = btRigidBody::upcast(o.get()))
        world.removeRigidBody(b);
      else
        world.removeCollisionObject(o.get());
    }
  }
};

void BM_ForgeStepFloor(benchmark::State& state) {
  auto f = std::make_unique<Floor>();
  int step = 0;
  for (auto _ : state) {
    Vec3 h = hammerAt(++step);
    f->hammer->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(h.x, h.y, h.z)));
    f->strikeVolume->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(h.x, h.y - 0.1f, h.z)));
    // The volume was moved by hand, so its broadphase box is brought up to date before the step
    // looks for pairs.
    f->world.updateSingleAabb(f->strikeVolume);
    f->world.stepSimulation(kDt, 0, kDt);
  }
}
BENCHMARK(BM_ForgeStepFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
