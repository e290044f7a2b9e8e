// One frame of a real training course with its obstacles moving (pendulums, spinners,
// crushers, whirls, sleeping turrets, the runner standing at the start), against Bullet alone
// stepping the same bodies and shapes. Goal: a frame at most 1.3 times the bare step.
//
// BM_TrainingFrame/L       the whole frame of level L (each of the ten): fixed steps (5 in 6
//                          frames at 60 frames a second), components, routines, tweens, the
//                          animator, the interface; its x_floor counter is the frame over one
//                          floor step of the same course, and x_step the same per physics step
//                          (a frame is 5/6 of a step: its share of a step over the floor step)
// BM_TrainingStep/L        the engine's physics step alone for the same level
// BM_TrainingStepFloor/L   Bullet alone: the level's colliders built straight on Bullet (static
//                          pieces, kinematic obstacles as compounds, the runner's capsule,
//                          triggers), the kinematic obstacles replaying the poses the engine gave
//                          them, one stepSimulation per iteration
// BM_GhostShare/L          what the ghost costs a course frame (goal: 5 % at most): the course with
//                          its countdown running and a stored ghost running its path, the ghost
//                          and the recording of the run switched on and off by turns. Counters:
//                          frame_us (without), ghost_us (what it adds), ghost_share
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/settings.hpp"
#include "game/state/game_manager.hpp"
#include "game/training/ghost.hpp"
#include "game/training/ghost_file.hpp"
#include "game/training/training_run.hpp"

namespace {

using namespace ef;

constexpr float kFrame = 1.0f / 60;
constexpr float kStep = 0.02f;

// A ghost's path for the course: a slow weave up the track, a full countdown long.
std::string ghostBytes(int level) {
  GhostRun g;
  g.level = level;
  g.timeMs = 59000;
  for (size_t k = 0; k < ghost_file::kMaxPoses; ++k) {
    GhostPose p;
    p.position = {std::sin(float(k) * 0.02f), 0.03f, float(k) * 0.03f};
    p.yaw = float(k % 360);
    p.state = ghost_file::kRun;
    g.poses.push_back(p);
  }
  return ghost_file::encode(g);
}

std::unique_ptr<World> course(int level, bool ghost = false) {
  log::setMinLevel(log::Level::Warn);
  processInstances().reset();
  auto w = std::make_unique<World>();
  app::Options opts;
  opts.headless = true;
  char folder[] = "/tmp/ef-bench-XXXXXX";
  opts.dataDir = mkdtemp(folder) ? folder : "";
  if (ghost && !opts.dataDir.empty())
    std::ofstream(opts.dataDir + "/" + ghost_file::fileName(level), std::ios::binary) << ghostBytes(level);
  std::string error;
  if (!app::setupGame(*w, opts, false, error)) return nullptr;
  GameManager::Instance().Mode = 2;
  w->service<Settings>().setInt("M2Level", 10);
  w->service<Settings>().setInt("M2levelConditions", level);
  w->service<Settings>().setInt("GhostOn", ghost ? 1 : 0);
  w->scenes().loadNow("Training");
  for (int i = 0; i < 120; ++i) w->frame(kFrame);  // obstacles under way
  return w;
}

void BM_TrainingStep(benchmark::State& state) {
  auto w = course(int(state.range(0)));
  Physics& p = Physics::of(*w);
  for (auto _ : state) p.fixedStep();
}
BENCHMARK(BM_TrainingStep)->Arg(2)->Arg(6)->Arg(10)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- Bullet alone

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btTransform bt(const Vec3& p, const Quat& q) { return btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(p)); }

// A collider's shape in Bullet, scaled as the engine scales it.
std::unique_ptr<btCollisionShape> shapeOf(const Collider& c) {
  Vec3 s = c.transform().worldScale();
  if (auto* b = dynamic_cast<const BoxCollider*>(&c))
    return std::make_unique<btBoxShape>(bt(glm::abs(b->size() * s) * 0.5f));
  if (auto* sp = dynamic_cast<const SphereCollider*>(&c))
    return std::make_unique<btSphereShape>(sp->radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}));
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    float r = cap->radius() * std::max(std::abs(s.x), std::abs(s.z));
    return std::make_unique<btCapsuleShape>(r, std::max(0.0f, cap->height() * std::abs(s.y) - 2 * r));
  }
  return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
}

struct Floor {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btRigidBody*> movers;              // kinematic obstacles, in the order of their poses
  std::vector<std::vector<btTransform>> replay;  // per step, the poses of the movers

  explicit Floor(World& w) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Colliders grouped by the body they belong to; the rest stand alone.
    std::map<Rigidbody*, std::vector<Collider*>> byBody;
    for (GameObject* g : w.allObjects()) {
      if (!g->activeInScene()) continue;
      for (Collider* c : g->getComponents<Collider>()) {
        if (!c->enabled()) continue;
        if (Rigidbody* rb = c->attachedRigidbody())
          byBody[rb].push_back(c);
        else
          fixed(*c);
      }
    }
    std::vector<Rigidbody*> kinematic;
    for (auto& [rb, parts] : byBody) {
      auto compound = std::make_unique<btCompoundShape>();
      const Transform& t = rb->transform();
      for (Collider* c : parts) {
        Vec3 local = t.inverseTransformPoint(c->transform().transformPoint(c->center()));
        Quat rot = glm::inverse(t.rotation()) * c->transform().rotation();
        shapes.push_back(shapeOf(*c));
        compound->addChildShape(bt(local * t.worldScale(), rot), shapes.back().get());
      }
      btCollisionShape* shape = compound.get();
      shapes.push_back(std::move(compound));
      float mass = rb->isKinematic() ? 0 : rb->mass();
      btVector3 inertia(0, 0, 0);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      auto body =
          std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
      body->setWorldTransform(bt(t.position(), t.rotation()));
      body->forceActivationState(DISABLE_DEACTIVATION);  // the engine keeps bodies awake too
      if (rb->isKinematic()) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        movers.push_back(body.get());
        kinematic.push_back(rb);
      } else {
        body->setAngularFactor(btVector3(0, 0, 0));  // the runner's rotation is frozen
      }
      world.addRigidBody(body.get());
      objects.push_back(std::move(body));
    }
    // The poses the engine gives the obstacles over the next few hundred steps, to replay.
    for (int i = 0; i < 300; ++i) {
      w.frame(kStep);  // one physics step a frame
      std::vector<btTransform> poses;
      for (Rigidbody* rb : kinematic) poses.push_back(bt(rb->transform().position(), rb->transform().rotation()));
      replay.push_back(std::move(poses));
    }
  }

  void fixed(const Collider& c) {
    shapes.push_back(shapeOf(c));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(bt(c.transform().transformPoint(c.center()), c.transform().rotation()));
    if (c.isTrigger()) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.push_back(std::move(o));
  }

  void step(size_t i) {
    const auto& poses = replay[i % replay.size()];
    for (size_t k = 0; k < movers.size(); ++k) movers[k]->setWorldTransform(poses[k]);
    world.stepSimulation(kStep, 0, kStep);
  }

  ~Floor() {
    for (auto& o : objects) {
      if (auto* b = btRigidBody::upcast(o.get()))
        world.removeRigidBody(b);
      else
        world.removeCollisionObject(o.get());
    }
  }
};

// The whole frame, and beside it the ratio to Bullet alone on the same course ("x_floor", the
// goal being at most 1.3): the floor is timed here, on a world of its own, so that one run
// prints both.
void BM_TrainingFrame(benchmark::State& state) {
  int level = int(state.range(0));
  auto w = course(level);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) w->frame(kFrame);
  double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                 double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  Physics& p = Physics::of(*w);
  state.counters["bodies"] = p.bodyCount();
  state.counters["colliders"] = p.colliderCount();
  auto other = course(level);
  auto f = std::make_unique<Floor>(*other);
  constexpr size_t kWarm = 2000, kTimed = 40000;
  for (size_t i = 0; i < kWarm; ++i) f->step(i);
  auto fs = std::chrono::steady_clock::now();
  for (size_t i = 0; i < kTimed; ++i) f->step(kWarm + i);
  double floor = std::chrono::duration<double>(std::chrono::steady_clock::now() - fs).count() / double(kTimed);
  state.counters["x_floor"] = frame / floor;
  state.counters["x_step"] = frame / (kFrame / kStep) / floor;
}
BENCHMARK(BM_TrainingFrame)->DenseRange(1, 10)->Unit(benchmark::kMicrosecond);

void BM_TrainingStepFloor(benchmark::State& state) {
  auto w = course(int(state.range(0)));
  auto f = std::make_unique<Floor>(*w);
  size_t i = 0;
  for (auto _ : state) f->step(i++);
  state.counters["movers"] = double(f->movers.size());
  state.counters["objects"] = double(f->objects.size());
}
BENCHMARK(BM_TrainingStepFloor)->Arg(2)->Arg(6)->Arg(10)->Unit(benchmark::kMicrosecond);

// The countdown set going (the runner stepped off its marker), so that the ghost runs and the
// run is recorded; without the ghost, the recorder is off too.
void setOff(World& w, bool ghost) {
  GameObject* runner = w.find("Player");
  if (runner) runner->transform().setPosition(runner->transform().position() + Vec3(0, 0, 0.6f));
  for (GameObject* g : w.allObjects())
    if (auto* rec = g->getComponent<GhostRecorder>()) rec->setEnabled(ghost);
  for (int i = 0; i < 5; ++i) w.frame(kFrame);
}

void BM_GhostShare(benchmark::State& state) {
  int level = int(state.range(0));
  // One course, the ghost (and the recorder) switched on and off by turns, 100 frames at a time:
  // per pair of stretches the time with it over the time without. The median of those keeps a
  // stretch disturbed by something else on the machine out of the figure.
  std::vector<double> ratios, plain;
  for (auto _ : state) {
    auto w = course(level, true);
    setOff(*w, true);
    GameObject* ghost = w->find("Ghost");
    GhostRecorder* rec = nullptr;
    for (GameObject* g : w->allObjects())
      if (auto* r = g->getComponent<GhostRecorder>()) rec = r;
    if (!ghost || !rec) {
      state.SkipWithError("no ghost in the course");
      break;
    }
    auto stretch = [&](bool on) {
      ghost->setActive(on);
      rec->setEnabled(on);
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < 100; ++i) w->frame(kFrame);
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // Within the countdown (59 s): 14 pairs of stretches, which goes first by turns.
    for (int pair = 0; pair < 14; ++pair) {
      bool first = pair % 2 == 0;
      double a = stretch(first), b = stretch(!first);
      double with = first ? a : b, without = first ? b : a;
      ratios.push_back(with / std::max(without, 1e-12));
      plain.push_back(without / 100);
    }
  }
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  double frame = median(plain), share = median(ratios) - 1;
  state.counters["frame_us"] = frame * 1e6;
  state.counters["ghost_us"] = share * frame * 1e6;
  state.counters["ghost_share"] = share;
}
BENCHMARK(BM_GhostShare)->DenseRange(1, 10)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
