#pragma once
// Inside the physics world (not for other modules): the Bullet glue, the entries that tie
// colliders and bodies to Bullet objects, and Physics::Impl. The work is split by stage:
// physics.cpp (the world and dispatcher glue, registration, the public face), physics_ray.cpp
// (ray casts), physics_sync.cpp (code -> simulation and write-back), physics_events.cpp (pairs
// and their events), capsule_box.cpp (capsule against box in closed form).

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/mesh.hpp"
#include "engine/physics/capsule_box.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"

namespace ef::physics_detail {

// ---------------------------------------------------------------- Bullet glue

// Contact groups. Static and kinematic solids never meet each other (neither would move);
// triggers meet everything, static ones included.
constexpr int kGroupDynamic = 1;
constexpr int kGroupStatic = 2;
constexpr int kGroupKinematic = 4;
constexpr int kGroupTrigger = 64;
constexpr int kMaskAll = -1;
constexpr int kMaskFixed = kMaskAll ^ kGroupStatic ^ kGroupKinematic;

// What a Bullet object stands for (its user index 3); user index 1 is the entry slot, user
// index 2 the serial of the rigid body it is part of (0 for none).
constexpr int kOwnObject = 0;
constexpr int kBodyObject = 1;

// Separations (world units) at which pairs start and stop touching. The gap between the two
// keeps resting contacts from flickering between exit and enter.
constexpr float kSolidEnter = 0.002f;
constexpr float kSolidHold = 0.02f;
constexpr float kTriggerEnter = 0.0f;
constexpr float kTriggerHold = 0.005f;

constexpr float kMinExtent = 1e-4f;
constexpr float kMaxRayDistance = 1e6f;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

inline float minComp(const Vec3& v) { return std::min(v.x, std::min(v.y, v.z)); }
inline float maxComp(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// The newest change on the path from t up to (not including) stop.
inline uint64_t chainVersion(const Transform* t, const Transform* stop) {
  uint64_t v = 0;
  for (; t && t != stop; t = t->parent()) v = std::max(v, t->version());
  return v;
}

inline int depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

inline bool leaving(const Component& c) { return c.destroying() || c.gameObject().destroying(); }

inline bool participates(const Component& c) { return c.enabled() && c.gameObject().activeInScene() && !leaving(c); }

// Triggers are tested against everything, even against objects that never move (Bullet would
// skip pairs where neither side is awake, and static colliders are never awake here). A pair of
// two such objects (a static trigger over the track, a crate standing in the finish line) is
// tested again only once code has moved or reshaped one of them: until then the first test's
// contacts still hold.
class Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* config);
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return true;
    return btCollisionDispatcher::needsCollision(a, b);
  }
  void freeCollisionAlgorithm(void* ptr) override;

 private:
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
  // The revisions of both sides when a pair of fixed objects was last tested, by its algorithm.
  std::unordered_map<const void*, std::pair<int, int>> settled_;
};

// Bullet's world with two passes of its step done more cheaply:
// - the bounds it refreshes before finding pairs are only those of the bodies it moves itself:
//   the sync sets a kinematic body's pose and bounds together whenever code moves it, and
//   Bullet leaves kinematic poses alone, so a second pass over them finds them current;
// - a kinematic body's speed over the step (what it pushes with) is read from the turn of its
//   pose without a matrix inverse, a quaternion or an arc cosine; a turn of more than a quarter
//   in one step is left to Bullet.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
  void saveKinematicState(btScalar dt) override;
};

// The angular velocity that turns `from` into `to` in dt; false for a turn of more than a
// quarter, whose angle the skew part no longer reads well.
bool turnRate(const btMatrix3x3& from, const btMatrix3x3& to, btScalar dt, btVector3& rate);

// Groups and masks as usual, and never two parts of one body.
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    int ka = a->getUserIndex2();
    return ka <= 0 || ka != b->getUserIndex2();
  }
};

// ---------------------------------------------------------------- entries

struct ColliderEntry {
  Collider* c = nullptr;
  uint32_t serial = 0;
  bool live = false;     // bound into the simulation
  bool own = false;      // has its own collision object (a static solid or any trigger)
  bool trigger = false;  // as bound
  bool shapeDirty = true;
  int body = -1;  // slot of the body it is part of or follows
  uint32_t bodySerial = 0;
  uint64_t version = 0;  // pose stamp pushed: own objects the whole chain, parts below the body
  uint64_t epoch = 0;    // ownership epoch its body was looked up in
  Vec3 builtScale{0};
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  uint32_t serial = 0;
  bool live = false;
  bool inWorld = false;
  bool dirty = true;        // shape, mass or flags must be rebuilt
  bool moved = false;       // moved by code since the last sync
  bool childMoved = false;  // a part moved within the body
  bool kinematic = false;   // as built
  int depth = 0;
  uint64_t version = 0;
  Vec3 lastPos{0};
  Quat lastRot{1, 0, 0, 0};
  std::vector<int> solids;  // collider slots, in compound child order
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  // Drawn poses (physics_drawn.cpp): the local pose after the step before the last and after
  // the last, the transform's version then, how many steps are on record (0 to 2); and, while
  // a picture is drawn, the pose put back afterwards.
  Vec3 drawnFromPos{0}, drawnToPos{0};
  Quat drawnFromRot{1, 0, 0, 0}, drawnToRot{1, 0, 0, 0};
  uint64_t drawnVersion = 0;
  int drawnSteps = 0;
  bool placed = false;
  Vec3 keptPos{0};
  Quat keptRot{1, 0, 0, 0};
};

enum class EventType : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

inline bool isExit(EventType t) { return t == EventType::TriggerExit || t == EventType::CollisionExit; }

struct Event {
  EventType type = EventType::TriggerEnter;
  Ref<Collider> self;
  Ref<Collider> other;
  Ref<GameObject> selfBody;  // the object carrying self's rigid body
  Ref<Rigidbody> otherBody;
  Vec3 relativeVelocity{0};
  Vec3 normal{0};
  std::array<ContactPoint, 4> points{};
  int pointCount = 0;
};

struct PairRec {
  int slotA = -1;  // a is the side with the smaller serial
  int slotB = -1;
  uint32_t serialA = 0;
  uint32_t serialB = 0;
  bool trigger = false;
  bool touching = false;
  float minSeparation = 0;
  std::array<ContactPoint, 4> points{};  // normals toward a
  int pointCount = 0;
};

inline uint64_t pairKey(uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | uint64_t(std::max(a, b)); }

}  // namespace ef::physics_detail

namespace ef {

using namespace physics_detail;

struct Physics::Impl {
  // Bullet's default pools hold 4096 contacts and algorithms up front (4 MB); a scene of the
  // game has a few dozen. Past the pool Bullet allocates as it goes, with the same results.
  static btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }

  explicit Impl(Physics& p);
  ~Impl();

  Physics& physics;
  btDefaultCollisionConfiguration config{smallPools()};
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;
  btEmptyShape emptyShape;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<ColliderEntry> colliders;
  std::vector<int> freeColliders;
  std::vector<BodyEntry> bodies;
  std::vector<int> freeBodies;
  uint32_t nextSerial = 1;
  uint64_t epoch = 1;           // bumped whenever a body comes or goes
  bool dirty = true;            // something registered, removed or resized since the last sync
  uint64_t syncedStamp = 0;     // the world's transformStamp() after the last sync
  uint64_t syncedDestroys = 0;  // World::destroyRequests() then
  bool orderDirty = true;
  std::vector<int> writeOrder;
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // still referenced until the next rebuild
  struct Hull {
    size_t count = 0;
    double checksum = 0;
    std::vector<btVector3> points;
  };
  std::unordered_map<const Mesh*, Hull> hulls;

  std::unordered_map<uint64_t, PairRec> prev;
  std::unordered_map<uint64_t, PairRec> cur;
  std::vector<Event> pending;  // exits owed for colliders switched off since the last step
  std::vector<Event> events;
  std::vector<Ref<Component>> deliverBuf;

  int allocCollider();
  int allocBody();
  void removeCollider(Collider& c);
  void removeBody(Rigidbody& rb);

  void sync(bool beforeStep);
  void takeOut(int b);
  void bind(int i, int body);
  void unbind(int i);
  void buildShape(int i, const Vec3& scale);
  const std::vector<btVector3>& hullOf(const Mesh* mesh);
  void rebuildBody(int b);
  void teleport(int b);
  void updateParts(int b);
  void applyPending(int b);
  btTransform ownPose(const Collider& c) const;
  btTransform partPose(const Collider& c, const Transform& body) const;

  // Every hit along from -> to, nearest kept by cb (see physics_ray.cpp).
  void castRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);

  void writeBack();
  // Drawn poses (physics_drawn.cpp).
  void recordDrawnPoses();
  void noteMovesSinceLastStep();
  [[nodiscard]] bool drawnLocalPose(const BodyEntry& e, float fraction, Vec3& pos, Quat& rot) const;
  void placeDrawnPoses(float fraction);
  void restoreDrawnPoses();
  void gather();
  void dispatch();
  void endPairsOf(uint32_t serial, Collider* switchedOff);
  void emit(EventType type, const PairRec& r, bool sideA);
  void deliver(GameObject& obj, const Event& e);

  [[nodiscard]] int resolve(const btCollisionObject* o, int childIndex) const;
  [[nodiscard]] const BodyEntry* boundBody(int slot) const;
  [[nodiscard]] Vec3 sideVelocity(int slot) const;
  [[nodiscard]] GameObject* bodyObject(int slot) const;
  [[nodiscard]] Rigidbody* bodyOf(int slot) const;
  [[nodiscard]] float fixedDt() const { return physics.world().time().fixedDeltaTime(); }

  struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(const Impl& owner, bool withTriggers) : impl(owner), triggers(withTriggers) {}
    const Impl& impl;
    bool triggers;
    int slot = -1;
    Vec3 normal{0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
      return triggers || o->hasContactResponse();
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;
  };
};

}  // namespace ef
