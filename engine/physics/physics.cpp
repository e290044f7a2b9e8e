#include "engine/physics/physics.hpp"

// Sections: Bullet glue (groups, filters) · entries · registration · sync (code -> simulation) ·
// write-back (simulation -> transforms) · pairs and events · ray casts · the public face.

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
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/geometry/mesh.hpp"

namespace ef {

namespace {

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

btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 toVec(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat toQuat(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

float minComp(const Vec3& v) { return std::min(v.x, std::min(v.y, v.z)); }
float maxComp(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// The newest change on the path from t up to (not including) stop.
uint64_t chainVersion(const Transform* t, const Transform* stop) {
  uint64_t v = 0;
  for (; t && t != stop; t = t->parent()) v = std::max(v, t->version());
  return v;
}

int depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

bool leaving(const Component& c) { return c.destroying() || c.gameObject().destroying(); }

bool participates(const Component& c) { return c.enabled() && c.gameObject().activeInHierarchy() && !leaving(c); }

// Triggers are tested against everything, even against objects that never move (Bullet would
// skip pairs where neither side is awake, and static colliders are never awake here).
class Dispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return true;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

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
};

enum class EventType : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

bool isExit(EventType t) { return t == EventType::TriggerExit || t == EventType::CollisionExit; }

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

uint64_t pairKey(uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | uint64_t(std::max(a, b)); }

}  // namespace

struct Physics::Impl {
  explicit Impl(Physics& p);
  ~Impl();

  Physics& physics;
  btDefaultCollisionConfiguration config;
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
  uint64_t epoch = 1;        // bumped whenever a body comes or goes
  bool dirty = true;         // something registered, removed or resized since the last sync
  uint64_t syncedStamp = 0;  // Transform::latestVersion() after the last sync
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

  void sync(bool always);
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

  void writeBack();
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

Physics::Impl::Impl(Physics& p) : physics(p) {
  world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  // Static colliders are updated by hand when code moves them.
  world->setForceUpdateAllAabbs(false);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

Physics::Impl::~Impl() {
  for (auto& e : colliders)
    if (e.object) world->removeCollisionObject(e.object.get());
  for (auto& b : bodies)
    if (b.body && b.inWorld) world->removeRigidBody(b.body.get());
  world.reset();
  bodies.clear();
  colliders.clear();
}

// ---------------------------------------------------------------- registration

int Physics::Impl::allocCollider() {
  int slot;
  if (!freeColliders.empty()) {
    slot = freeColliders.back();
    freeColliders.pop_back();
  } else {
    slot = int(colliders.size());
    colliders.emplace_back();
  }
  colliders[size_t(slot)] = ColliderEntry{};
  colliders[size_t(slot)].serial = nextSerial++;
  return slot;
}

int Physics::Impl::allocBody() {
  int slot;
  if (!freeBodies.empty()) {
    slot = freeBodies.back();
    freeBodies.pop_back();
  } else {
    slot = int(bodies.size());
    bodies.emplace_back();
  }
  bodies[size_t(slot)] = BodyEntry{};
  bodies[size_t(slot)].serial = nextSerial++;
  return slot;
}

void Physics::Impl::removeCollider(Collider& c) {
  int i = c.slot_;
  if (i < 0) return;
  ColliderEntry& e = colliders[size_t(i)];
  // Switched off (it still exists): the other sides hear an exit. Destroyed: the pair just ends.
  endPairsOf(e.serial, leaving(c) ? nullptr : &c);
  if (e.live) unbind(i);
  if (e.shape) retired.push_back(std::move(e.shape));
  e = ColliderEntry{};
  freeColliders.push_back(i);
  c.slot_ = -1;
  c.physics_ = nullptr;
  dirty = true;
}

void Physics::Impl::removeBody(Rigidbody& rb) {
  int b = rb.slot_;
  if (b < 0) return;
  if (bodies[size_t(b)].live) takeOut(b);
  bodies[size_t(b)] = BodyEntry{};
  freeBodies.push_back(b);
  rb.slot_ = -1;
  rb.physics_ = nullptr;
  ++epoch;
  orderDirty = true;
  dirty = true;
}

// ---------------------------------------------------------------- sync

btTransform Physics::Impl::ownPose(const Collider& c) const {
  const Transform& t = c.transform();
  return toBt(t.transformPoint(c.center()), t.rotation());
}

btTransform Physics::Impl::partPose(const Collider& c, const Transform& body) const {
  const Transform& t = c.transform();
  Quat inv = glm::conjugate(body.rotation());
  Vec3 p = inv * (t.transformPoint(c.center()) - body.position());
  return toBt(p, glm::normalize(inv * t.rotation()));
}

const std::vector<btVector3>& Physics::Impl::hullOf(const Mesh* mesh) {
  // Keyed by address, checked by content: a generated mesh may be freed and another made at the
  // same address.
  double sum = 0;
  size_t count = mesh ? mesh->positions.size() : 0;
  for (size_t k = 0; k < count; ++k) {
    const Vec3& v = mesh->positions[k];
    sum += double(v.x) + 3.0 * double(v.y) + 7.0 * double(v.z) + double(k % 13) * double(v.x - v.z);
  }
  auto it = hulls.find(mesh);
  if (it != hulls.end() && it->second.count == count && it->second.checksum == sum) return it->second.points;
  std::vector<btVector3> pts;
  if (count >= 4) {
    btConvexHullComputer hc;
    hc.compute(&mesh->positions[0].x, int(sizeof(Vec3)), int(count), 0, 0);
    for (int v = 0; v < hc.vertices.size(); ++v) pts.push_back(hc.vertices[v]);
    // A flat mesh (a plane, a quad) gets a little depth behind its face, so that it has a
    // volume to push with.
    btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn;
    for (const btVector3& p : pts) {
      mn.setMin(p);
      mx.setMax(p);
    }
    btVector3 ext = mx - mn;
    if (pts.size() >= 3 && ext.minAxis() >= 0 && ext[ext.minAxis()] < 1e-5f) {
      Vec3 facing(0);
      for (const Vec3& n : mesh->normals) facing += n;
      btVector3 back = glm::length(facing) > 1e-6f ? -toBt(glm::normalize(facing)) : btVector3(0, 0, 0);
      if (back.isZero()) back[ext.minAxis()] = -1;
      size_t n = pts.size();
      for (size_t k = 0; k < n; ++k) pts.push_back(pts[k] + back * 0.02f);
    }
  }
  if (pts.size() < 4) {
    if (mesh) log::warn("PHYSICS", "mesh collider: the mesh has no volume; using a unit box");
    pts.clear();
    for (int k = 0; k < 8; ++k) pts.emplace_back(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f);
  }
  Hull& h = hulls[mesh];
  h.count = count;
  h.checksum = sum;
  h.points = std::move(pts);
  return h.points;
}

void Physics::Impl::buildShape(int i, const Vec3& scale) {
  ColliderEntry& e = colliders[size_t(i)];
  Collider& c = *e.c;
  Vec3 s = glm::abs(scale);
  std::unique_ptr<btCollisionShape> shape;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      Vec3 half = glm::max(glm::abs(static_cast<BoxCollider&>(c).size()) * s * 0.5f, Vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // Bullet keeps the margin inside a box; small boxes need a smaller one.
      box->setMargin(std::min(0.04f, 0.2f * minComp(half)));
      shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere: {
      float r = std::max(std::abs(static_cast<SphereCollider&>(c).radius()) * maxComp(s), kMinExtent);
      shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case Collider::Kind::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      int a = cap.axis();
      float radial = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      float r = std::max(std::abs(cap.radius()) * radial, kMinExtent);
      float cyl = std::max(std::abs(cap.height()) * s[a] - 2.0f * r, 0.0f);
      if (a == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (a == 2)
        shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else
        shape = std::make_unique<btCapsuleShape>(r, cyl);
      break;
    }
    case Collider::Kind::Mesh: {
      const auto& pts = hullOf(static_cast<MeshCollider&>(c).mesh());
      auto hull = std::make_unique<btConvexHullShape>(&pts[0].x(), int(pts.size()), int(sizeof(btVector3)));
      Vec3 sc = glm::max(s, Vec3(kMinExtent));
      hull->setLocalScaling(toBt(sc));
      btVector3 mn, mx;
      hull->getAabb(btTransform::getIdentity(), mn, mx);
      // The hull's margin lies outside it; keep it small against the hull's size.
      hull->setMargin(std::min(0.01f, 0.05f * minComp(toVec(mx - mn))));
      shape = std::move(hull);
      break;
    }
  }
  if (e.shape) retired.push_back(std::move(e.shape));
  e.shape = std::move(shape);
  e.builtScale = scale;
  e.shapeDirty = false;
}

void Physics::Impl::bind(int i, int body) {
  ColliderEntry& e = colliders[size_t(i)];
  Collider& c = *e.c;
  Transform& t = c.transform();
  e.trigger = c.isTrigger();
  e.body = body;
  e.bodySerial = body >= 0 ? bodies[size_t(body)].serial : 0;
  e.live = true;
  Vec3 scale = t.worldScale();
  if (!e.shape || e.shapeDirty || scale != e.builtScale) buildShape(i, scale);
  if (e.trigger || body < 0) {
    e.own = true;
    e.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *e.object;
    o.setCollisionShape(e.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setWorldTransform(ownPose(c));
    o.setActivationState(ISLAND_SLEEPING);
    o.setUserIndex(i);
    o.setUserIndex2(int(e.bodySerial));
    o.setUserIndex3(kOwnObject);
    world->addCollisionObject(&o, e.trigger ? kGroupTrigger : kGroupStatic, e.trigger ? kMaskAll : kMaskFixed);
    e.version = chainVersion(&t, nullptr);
  } else {
    e.own = false;
    BodyEntry& b = bodies[size_t(body)];
    b.solids.push_back(i);
    b.dirty = true;
    e.version = chainVersion(&t, &b.rb->transform());
  }
}

void Physics::Impl::unbind(int i) {
  ColliderEntry& e = colliders[size_t(i)];
  if (e.own) {
    if (e.object) world->removeCollisionObject(e.object.get());
    e.object.reset();
  } else if (e.body >= 0 && size_t(e.body) < bodies.size() && bodies[size_t(e.body)].serial == e.bodySerial) {
    BodyEntry& b = bodies[size_t(e.body)];
    b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), i), b.solids.end());
    b.dirty = true;
    // The body's compound still points at the shape until it is rebuilt.
    if (e.shape) retired.push_back(std::move(e.shape));
    e.shapeDirty = true;
  }
  e.live = false;
  e.own = false;
  e.body = -1;
  e.bodySerial = 0;
}

void Physics::Impl::takeOut(int b) {
  BodyEntry& e = bodies[size_t(b)];
  if (e.body) {
    if (e.rb && !e.kinematic) {
      e.rb->velocity_ = toVec(e.body->getLinearVelocity());
      e.rb->angularVelocity_ = toVec(e.body->getAngularVelocity());
    }
    if (e.inWorld) world->removeRigidBody(e.body.get());
  }
  // Its parts keep their shapes and are bound again (as static colliders, or to a body further
  // up) by the next sync.
  for (int s : e.solids) {
    ColliderEntry& c = colliders[size_t(s)];
    if (c.live && !c.own && c.bodySerial == e.serial) {
      c.live = false;
      c.body = -1;
      c.bodySerial = 0;
    }
  }
  e.solids.clear();
  e.body.reset();
  e.compound.reset();
  e.inWorld = false;
  e.live = false;
  orderDirty = true;
}

void Physics::Impl::rebuildBody(int b) {
  BodyEntry& e = bodies[size_t(b)];
  Rigidbody& rb = *e.rb;
  Transform& bt = rb.transform();
  if (e.body && e.inWorld) {
    world->removeRigidBody(e.body.get());
    e.inWorld = false;
  }
  auto compound = std::make_unique<btCompoundShape>(true, int(e.solids.size()));
  for (int s : e.solids) {
    ColliderEntry& c = colliders[size_t(s)];
    if (!c.shape || c.shapeDirty) buildShape(s, c.c->transform().worldScale());
    compound->addChildShape(partPose(*c.c, bt), c.shape.get());
    c.version = chainVersion(&c.c->transform(), &bt);
  }
  bool kin = rb.kinematic_;
  bool hasShape = !e.solids.empty();
  btCollisionShape* shape = hasShape ? static_cast<btCollisionShape*>(compound.get()) : &emptyShape;
  float mass = kin ? 0.0f : std::max(rb.mass_, 1e-6f);
  btVector3 inertia(0, 0, 0);
  if (!kin) {
    if (hasShape)
      compound->calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.1f * mass);
    for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-6f * mass));
  }
  bool created = !e.body;
  if (created) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
    e.body = std::make_unique<btRigidBody>(ci);
  } else {
    e.body->setCollisionShape(shape);
    e.body->setMassProps(mass, inertia);
  }
  btRigidBody& body = *e.body;
  int flags =
      body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.updateInertiaTensor();

  btTransform pose = toBt(bt.position(), bt.rotation());
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  if (kin) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    rb.velocity_ = rb.angularVelocity_ = Vec3(0);
  } else if (created || e.kinematic) {
    // A new body, or one let go by code, starts from the velocity set on the component.
    body.setLinearVelocity(toBt(rb.velocity_));
    body.setAngularVelocity(toBt(rb.angularVelocity_));
  }
  body.setInterpolationLinearVelocity(body.getLinearVelocity());
  body.setInterpolationAngularVelocity(body.getAngularVelocity());
  body.setGravity(rb.useGravity_ && !kin ? toBt(physics.gravity_) : btVector3(0, 0, 0));

  // Drag d slows by a factor 1 / (1 + d dt) per step; Bullet's damping works per second.
  float dt = fixedDt();
  auto damping = [dt](float d) {
    if (d <= 0 || dt <= 0) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + d * dt), 1.0f / dt), 0.0f, 1.0f);
  };
  body.setDamping(damping(rb.drag_), damping(rb.angularDrag_));
  uint32_t k = rb.constraints_;
  using namespace RigidbodyConstraints;
  body.setLinearFactor(
      btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
  body.setAngularFactor(
      btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
  // Bullet applies the factors to forces only; a frozen axis must not keep a velocity either.
  body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
  body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());

  // Small fast bodies (minerals) must not pass through thin floors in one step.
  if (!kin && hasShape) {
    btVector3 mn, mx;
    compound->getAabb(btTransform::getIdentity(), mn, mx);
    float ext = std::max(minComp(toVec(mx - mn)), kMinExtent);
    body.setCcdMotionThreshold(ext * 0.5f);
    body.setCcdSweptSphereRadius(ext * 0.4f);
  } else {
    body.setCcdMotionThreshold(0);
  }
  body.forceActivationState(DISABLE_DEACTIVATION);
  body.setUserIndex(b);
  body.setUserIndex2(int(e.serial));
  body.setUserIndex3(kBodyObject);
  int group = kin ? kGroupKinematic : kGroupDynamic;
  int mask = !hasShape ? 0 : (kin ? kMaskFixed : kMaskAll);
  world->addRigidBody(&body, group, mask);
  e.inWorld = true;
  e.compound = std::move(compound);
  if (e.kinematic != kin || created) orderDirty = true;
  e.kinematic = kin;
  e.dirty = false;
  e.childMoved = false;
  e.lastPos = bt.position();
  e.lastRot = bt.rotation();
  e.version = chainVersion(&bt, nullptr);
  int d = depthOf(bt);
  if (d != e.depth) orderDirty = true;
  e.depth = d;
}

void Physics::Impl::teleport(int b) {
  BodyEntry& e = bodies[size_t(b)];
  Transform& t = e.rb->transform();
  btTransform pose = toBt(t.position(), t.rotation());
  e.body->setWorldTransform(pose);
  // A kinematic body keeps its previous pose as the start of this step's motion, so that what
  // it pushes gets its speed.
  if (!e.kinematic) e.body->setInterpolationWorldTransform(pose);
  world->updateSingleAabb(e.body.get());
  e.lastPos = t.position();
  e.lastRot = t.rotation();
}

void Physics::Impl::updateParts(int b) {
  BodyEntry& e = bodies[size_t(b)];
  if (!e.compound) return;
  const Transform& bt = e.rb->transform();
  for (int k = 0; k < int(e.solids.size()); ++k)
    e.compound->updateChildTransform(k, partPose(*colliders[size_t(e.solids[size_t(k)])].c, bt), false);
  e.compound->recalculateLocalAabb();
  world->updateSingleAabb(e.body.get());
}

void Physics::Impl::applyPending(int b) {
  BodyEntry& e = bodies[size_t(b)];
  Rigidbody& rb = *e.rb;
  if (e.body && !e.kinematic) {
    btRigidBody& body = *e.body;
    if (rb.force_ != Vec3(0)) body.applyCentralForce(toBt(rb.force_));
    if (rb.torque_ != Vec3(0)) body.applyTorque(toBt(rb.torque_));
    if (rb.impulse_ != Vec3(0)) body.applyCentralImpulse(toBt(rb.impulse_));
    if (rb.angularImpulse_ != Vec3(0)) body.applyTorqueImpulse(toBt(rb.angularImpulse_));
  }
  rb.force_ = rb.torque_ = rb.impulse_ = rb.angularImpulse_ = Vec3(0);
}

void Physics::Impl::sync(bool always) {
  // A ray cast with nothing moved or changed since the last sync needs no work.
  if (!always && !dirty && Transform::latestVersion() == syncedStamp) return;

  // Bodies leaving, arriving or moved by code.
  for (int b = 0; b < int(bodies.size()); ++b) {
    BodyEntry& e = bodies[size_t(b)];
    if (!e.rb) continue;
    bool want = !leaving(*e.rb);
    if (e.live && !want) {
      takeOut(b);
      ++epoch;
      continue;
    }
    if (!e.live) {
      if (!want) continue;
      e.live = true;
      e.dirty = true;
      ++epoch;
      orderDirty = true;
    }
    const Transform& t = e.rb->transform();
    uint64_t v = chainVersion(&t, nullptr);
    e.moved = v > e.version;
    if (e.moved) {
      int d = depthOf(t);
      if (d != e.depth) {
        e.depth = d;
        orderDirty = true;
      }
    }
  }

  // Colliders: leave, find their body, follow size and pose.
  for (int i = 0; i < int(colliders.size()); ++i) {
    ColliderEntry& e = colliders[size_t(i)];
    if (!e.c) continue;
    Collider& c = *e.c;
    if (leaving(c)) {
      if (e.live) {
        endPairsOf(e.serial, nullptr);
        unbind(i);
      }
      continue;
    }
    Transform& t = c.transform();
    bool part = e.live && !e.own && e.body >= 0;
    const Transform* bodyT = part ? &bodies[size_t(e.body)].rb->transform() : nullptr;
    uint64_t v = chainVersion(&t, bodyT);
    bool moved = v > e.version;
    bool bodyMoved = part && bodies[size_t(e.body)].moved;
    int owner = e.body;
    uint32_t ownerSerial = e.bodySerial;
    if (!e.live || moved || e.epoch != epoch) {
      // A reparent or a body added or removed may hand the collider to another body.
      Rigidbody* rb = c.attachedRigidbody();
      owner = rb ? rb->slot_ : -1;
      ownerSerial = rb ? bodies[size_t(owner)].serial : 0;
      e.epoch = epoch;
    }
    if (!e.live || ownerSerial != e.bodySerial || e.trigger != c.isTrigger()) {
      if (e.live) unbind(i);
      bind(i, owner);
      continue;
    }
    if (e.shapeDirty || ((moved || bodyMoved) && t.worldScale() != e.builtScale)) {
      buildShape(i, t.worldScale());
      if (e.own) {
        btCollisionObject& o = *e.object;
        world->removeCollisionObject(&o);
        o.setCollisionShape(e.shape.get());
        o.setWorldTransform(ownPose(c));
        world->addCollisionObject(&o, e.trigger ? kGroupTrigger : kGroupStatic, e.trigger ? kMaskAll : kMaskFixed);
        e.version = chainVersion(&t, nullptr);
      } else {
        bodies[size_t(e.body)].dirty = true;
      }
      continue;
    }
    if (!moved) continue;
    e.version = v;
    if (e.own) {
      e.object->setWorldTransform(ownPose(c));
      world->updateSingleAabb(e.object.get());
    } else {
      bodies[size_t(e.body)].childMoved = true;
    }
  }

  // Bodies: rebuild, follow code moves and moved parts, take forces.
  for (int b = 0; b < int(bodies.size()); ++b) {
    BodyEntry& e = bodies[size_t(b)];
    if (!e.rb || !e.live) continue;
    if (e.dirty) {
      rebuildBody(b);
    } else {
      if (e.moved) teleport(b);
      if (e.childMoved) updateParts(b);
      e.version = chainVersion(&e.rb->transform(), nullptr);
    }
    e.moved = false;
    e.childMoved = false;
    applyPending(b);
  }

  retired.clear();
  dirty = false;
  syncedStamp = Transform::latestVersion();
}

// ---------------------------------------------------------------- write-back

void Physics::Impl::writeBack() {
  if (orderDirty) {
    writeOrder.clear();
    for (int b = 0; b < int(bodies.size()); ++b) {
      const BodyEntry& e = bodies[size_t(b)];
      if (e.rb && e.live && e.body && !e.kinematic) writeOrder.push_back(b);
    }
    // Parents first: a child's world pose is written relative to its parent's new one.
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [this](int x, int y) { return bodies[size_t(x)].depth < bodies[size_t(y)].depth; });
    orderDirty = false;
  }
  for (int b : writeOrder) {
    BodyEntry& e = bodies[size_t(b)];
    const btTransform& wt = e.body->getWorldTransform();
    Vec3 p = toVec(wt.getOrigin());
    Quat q = toQuat(wt.getRotation());
    Transform& t = e.rb->transform();
    // A parent written just before carries this object along; put it back where it belongs.
    bool carried = t.parent() && chainVersion(t.parent(), nullptr) > e.version;
    if (carried || p != e.lastPos || q != e.lastRot) {
      t.setPositionAndRotation(p, q);
      e.lastPos = p;
      e.lastRot = q;
    }
    e.version = chainVersion(&t, nullptr);
  }
}

// ---------------------------------------------------------------- pairs and events

int Physics::Impl::resolve(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex3() == kBodyObject) {
    int b = o->getUserIndex();
    if (b < 0 || size_t(b) >= bodies.size()) return -1;
    const auto& s = bodies[size_t(b)].solids;
    if (childIndex >= 0 && size_t(childIndex) < s.size()) return s[size_t(childIndex)];
    return s.size() == 1 ? s[0] : -1;
  }
  if (o->getUserIndex3() == kOwnObject) {
    int i = o->getUserIndex();
    return i >= 0 && size_t(i) < colliders.size() && colliders[size_t(i)].c ? i : -1;
  }
  return -1;
}

// The body a collider is bound to, checked by serial: between syncs its body may have been
// removed and the slot handed to another.
const BodyEntry* Physics::Impl::boundBody(int slot) const {
  const ColliderEntry& e = colliders[size_t(slot)];
  if (e.body < 0 || size_t(e.body) >= bodies.size()) return nullptr;
  const BodyEntry& b = bodies[size_t(e.body)];
  return b.rb && b.serial == e.bodySerial ? &b : nullptr;
}

Vec3 Physics::Impl::sideVelocity(int slot) const {
  const BodyEntry* b = boundBody(slot);
  return b && b->body ? toVec(b->body->getLinearVelocity()) : Vec3(0);
}

Rigidbody* Physics::Impl::bodyOf(int slot) const {
  const BodyEntry* b = boundBody(slot);
  return b ? b->rb : nullptr;
}

GameObject* Physics::Impl::bodyObject(int slot) const {
  Rigidbody* rb = bodyOf(slot);
  return rb ? &rb->gameObject() : nullptr;
}

void Physics::Impl::endPairsOf(uint32_t serial, Collider* switchedOff) {
  for (auto it = prev.begin(); it != prev.end();) {
    PairRec& r = it->second;
    if (r.serialA != serial && r.serialB != serial) {
      ++it;
      continue;
    }
    if (switchedOff && r.touching) {
      int survivor = r.serialA == serial ? r.slotB : r.slotA;
      int gone = r.serialA == serial ? r.slotA : r.slotB;
      if (Collider* s = colliders[size_t(survivor)].c) {
        Event ev;
        ev.type = r.trigger ? EventType::TriggerExit : EventType::CollisionExit;
        ev.self = s;
        ev.other = switchedOff;
        ev.selfBody = bodyObject(survivor);
        ev.otherBody = bodyOf(gone);
        pending.push_back(std::move(ev));
      }
    }
    it = prev.erase(it);
  }
}

void Physics::Impl::gather() {
  cur.clear();
  int n = dispatcher.getNumManifolds();
  for (int m = 0; m < n; ++m) {
    btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(m);
    int np = mf->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = mf->getBody0();
    const btCollisionObject* o1 = mf->getBody1();
    for (int p = 0; p < np; ++p) {
      const btManifoldPoint& pt = mf->getContactPoint(p);
      int s0 = resolve(o0, pt.m_index0);
      int s1 = resolve(o1, pt.m_index1);
      if (s0 < 0 || s1 < 0 || s0 == s1) continue;
      const ColliderEntry& e0 = colliders[size_t(s0)];
      const ColliderEntry& e1 = colliders[size_t(s1)];
      bool aIs0 = e0.serial < e1.serial;
      auto [it, fresh] = cur.try_emplace(pairKey(e0.serial, e1.serial));
      PairRec& r = it->second;
      if (fresh) {
        r.slotA = aIs0 ? s0 : s1;
        r.slotB = aIs0 ? s1 : s0;
        r.serialA = aIs0 ? e0.serial : e1.serial;
        r.serialB = aIs0 ? e1.serial : e0.serial;
        r.trigger = e0.trigger || e1.trigger;
        r.minSeparation = std::numeric_limits<float>::max();
      }
      float d = pt.getDistance();
      r.minSeparation = std::min(r.minSeparation, d);
      if (!r.trigger && d < kSolidHold && r.pointCount < int(r.points.size())) {
        // Bullet's normal points from body 1 toward body 0.
        Vec3 normal = toVec(pt.m_normalWorldOnB);
        r.points[size_t(r.pointCount++)] = {toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                                            aIs0 ? normal : -normal, d};
      }
    }
  }

  // Exits owed for switched-off colliders come first, then this step's changes.
  events.clear();
  events.swap(pending);
  for (auto& [key, r] : cur) {
    auto it = prev.find(key);
    bool was = it != prev.end() && it->second.touching;
    if (was && it->second.trigger != r.trigger) {
      // A collider turned into a trigger (or back): the old kind of contact ends.
      EventType t = it->second.trigger ? EventType::TriggerExit : EventType::CollisionExit;
      emit(t, it->second, true);
      emit(t, it->second, false);
      was = false;
    }
    float threshold = r.trigger ? (was ? kTriggerHold : kTriggerEnter) : (was ? kSolidHold : kSolidEnter);
    r.touching = r.minSeparation < threshold;
    EventType t;
    if (r.touching && !was)
      t = r.trigger ? EventType::TriggerEnter : EventType::CollisionEnter;
    else if (r.touching && !r.trigger)
      t = EventType::CollisionStay;
    else if (!r.touching && was)
      t = r.trigger ? EventType::TriggerExit : EventType::CollisionExit;
    else
      continue;
    emit(t, r, true);
    emit(t, r, false);
  }
  for (auto& [key, r] : prev) {
    if (!r.touching || cur.count(key)) continue;
    EventType t = r.trigger ? EventType::TriggerExit : EventType::CollisionExit;
    emit(t, r, true);
    emit(t, r, false);
  }
  prev.swap(cur);
}

void Physics::Impl::emit(EventType type, const PairRec& r, bool sideA) {
  int self = sideA ? r.slotA : r.slotB;
  int other = sideA ? r.slotB : r.slotA;
  Event ev;
  ev.type = type;
  ev.self = colliders[size_t(self)].c;
  ev.other = colliders[size_t(other)].c;
  ev.selfBody = bodyObject(self);
  ev.otherBody = bodyOf(other);
  ev.relativeVelocity = sideVelocity(self) - sideVelocity(other);
  if (type == EventType::CollisionEnter || type == EventType::CollisionStay) {
    Vec3 sum(0);
    for (int k = 0; k < r.pointCount; ++k) {
      ContactPoint cp = r.points[size_t(k)];
      if (!sideA) cp.normal = -cp.normal;
      ev.points[size_t(k)] = cp;
      sum += cp.normal;
    }
    ev.pointCount = r.pointCount;
    float len = glm::length(sum);
    ev.normal = len > 1e-6f ? sum / len : Vec3(0);
  }
  events.push_back(std::move(ev));
}

void Physics::Impl::deliver(GameObject& obj, const Event& e) {
  size_t base = deliverBuf.size();
  for (const auto& c : obj.components()) deliverBuf.emplace_back(c.get());
  size_t end = deliverBuf.size();
  Contact col;
  if (e.type == EventType::CollisionEnter || e.type == EventType::CollisionStay || e.type == EventType::CollisionExit) {
    Collider* other = e.other.get();
    col.collider = other;
    col.gameObject = &other->gameObject();
    col.rigidbody = e.otherBody.get();
    col.relativeVelocity = e.relativeVelocity;
    col.normal = e.normal;
    col.points = e.points;
    col.pointCount = e.pointCount;
  }
  for (size_t k = base; k < end; ++k) {
    Component* c = deliverBuf[k].get();
    if (!c || c->destroying() || !c->liveAndEnabled()) continue;
    Collider* other = e.other.get();
    if (!other) break;
    switch (e.type) {
      case EventType::TriggerEnter: c->onTriggerEnter(*other); break;
      case EventType::TriggerExit: c->onTriggerExit(*other); break;
      case EventType::CollisionEnter: c->onContactEnter(col); break;
      case EventType::CollisionStay: c->onContactStay(col); break;
      case EventType::CollisionExit: c->onContactExit(col); break;
    }
  }
  deliverBuf.resize(base);
}

void Physics::Impl::dispatch() {
  // Handlers may switch colliders off (which owes exits to `pending`, delivered next step),
  // destroy, add or move anything; every event is checked just before it is delivered.
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& ev = events[i];
    Collider* self = ev.self.get();
    Collider* other = ev.other.get();
    if (!self || !other || self->slot_ < 0 || !participates(*self)) continue;
    if (isExit(ev.type) ? leaving(*other) : (other->slot_ < 0 || !participates(*other))) continue;
    deliver(self->gameObject(), ev);
    GameObject* bo = ev.selfBody.get();
    if (bo && bo != &self->gameObject() && bo->activeInHierarchy() && !bo->destroying()) deliver(*bo, ev);
  }
  events.clear();
}

// ---------------------------------------------------------------- ray casts

btScalar Physics::Impl::RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
  int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  int s = impl.resolve(r.m_collisionObject, index);
  if (s < 0) return m_closestHitFraction;
  // Something destroyed or switched off since the last sync is not there any more.
  const Collider* c = impl.colliders[size_t(s)].c;
  if (!c || !participates(*c)) return m_closestHitFraction;
  slot = s;
  m_closestHitFraction = r.m_hitFraction;
  m_collisionObject = r.m_collisionObject;
  btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  if (n.length2() > 1e-12f) n.normalize();
  normal = toVec(n);
  return r.m_hitFraction;
}

// ---------------------------------------------------------------- the public face

Transform* RaycastHit::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

Physics::Physics() : impl_(std::make_unique<Impl>(*this)) { impl_->world->setGravity(toBt(gravity_)); }

Physics::~Physics() = default;

Physics& Physics::of(World& w) {
  return w.service<Physics>();
}

void Physics::setGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world->setGravity(toBt(g));
  for (auto& b : impl_->bodies)
    if (b.body && b.rb && !b.kinematic) b.body->setGravity(b.rb->useGravity() ? toBt(g) : btVector3(0, 0, 0));
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, bool hitTriggers) {
  float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0)) return false;
  Impl& m = *impl_;
  m.sync(false);
  Vec3 d = direction / len;
  float dist = std::min(maxDistance, kMaxRayDistance);
  btVector3 from = toBt(origin);
  btVector3 to = toBt(origin + d * dist);
  Impl::RayCallback cb(m, hitTriggers);
  m.world->rayTest(from, to, cb);
  if (cb.slot < 0) return false;
  Collider* c = m.colliders[size_t(cb.slot)].c;
  hit.collider = c;
  hit.gameObject = &c->gameObject();
  hit.rigidbody = m.bodyOf(cb.slot);
  hit.distance = float(cb.m_closestHitFraction) * dist;
  hit.point = origin + d * hit.distance;
  hit.normal = cb.normal;
  return true;
}

void Physics::syncTransforms() { impl_->sync(false); }

int Physics::bodyCount() const {
  int n = 0;
  for (const auto& b : impl_->bodies)
    if (b.rb && b.live) ++n;
  return n;
}

int Physics::colliderCount() const {
  int n = 0;
  for (const auto& c : impl_->colliders)
    if (c.c && c.live) ++n;
  return n;
}

void Physics::fixedStep() {
  Impl& m = *impl_;
  m.sync(true);
  float dt = world().time().fixedDeltaTime();
  m.world->stepSimulation(dt, 0, dt);
  m.writeBack();
  m.gather();
  m.dispatch();
}

void Physics::addCollider(Collider& c) {
  if (c.slot_ >= 0) return;
  int slot = impl_->allocCollider();
  impl_->colliders[size_t(slot)].c = &c;
  c.slot_ = slot;
  c.physics_ = this;
  impl_->dirty = true;
}

void Physics::removeCollider(Collider& c) { impl_->removeCollider(c); }

void Physics::colliderChanged(Collider& c) {
  if (c.slot_ < 0) return;
  impl_->colliders[size_t(c.slot_)].shapeDirty = true;
  impl_->dirty = true;
}

void Physics::addBody(Rigidbody& rb) {
  if (rb.slot_ >= 0) return;
  int slot = impl_->allocBody();
  impl_->bodies[size_t(slot)].rb = &rb;
  rb.slot_ = slot;
  rb.physics_ = this;
  impl_->dirty = true;
}

void Physics::removeBody(Rigidbody& rb) { impl_->removeBody(rb); }

void Physics::bodyChanged(Rigidbody& rb) {
  if (rb.slot_ < 0) return;
  impl_->bodies[size_t(rb.slot_)].dirty = true;
  impl_->dirty = true;
}

bool Physics::bodyVelocity(const Rigidbody& rb, Vec3& linear, Vec3& angular) const {
  if (rb.slot_ < 0) return false;
  const BodyEntry& b = impl_->bodies[size_t(rb.slot_)];
  if (!b.live || !b.body || !b.inWorld) return false;
  linear = toVec(b.body->getLinearVelocity());
  angular = toVec(b.body->getAngularVelocity());
  return true;
}

void Physics::setBodyVelocity(Rigidbody& rb) {
  if (rb.slot_ < 0) return;
  BodyEntry& b = impl_->bodies[size_t(rb.slot_)];
  if (!b.live || !b.body || b.kinematic) return;
  b.body->setLinearVelocity(toBt(rb.velocity_) * b.body->getLinearFactor());
  b.body->setAngularVelocity(toBt(rb.angularVelocity_) * b.body->getAngularFactor());
}

namespace physics {
bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, bool hitTriggers) {
  World* w = World::current();
  Physics* p = w ? w->findService<Physics>() : nullptr;
  return p && p->raycast(origin, direction, maxDistance, hit, hitTriggers);
}
}  // namespace physics

}  // namespace ef
