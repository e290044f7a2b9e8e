// Code -> simulation: shapes, bodies and poses brought in step with the transforms; and the
// write-back of simulated poses.
#include "engine/physics/physics_impl.hpp"

namespace ef {

// ---------------------------------------------------------------- sync

btTransform Physics::Impl::ownPose(const Collider& c) const {
  // The centre offset goes through the full transform, so scale and parents move it. The pose
  // carries only position and rotation, because buildShape puts the scale into the shape.
  const Transform& t = c.transform();
  return toBt(t.transformPoint(c.center()), t.rotation());
}

// Works out the collider's pose in the body's frame, as a compound child needs it. The body's
// scale is left out, since child shapes are built at world scale. With the body at (10, 0, 0)
// turned 90 degrees about Y and the centre at (10, 0, 2), the offset (0, 0, 2) turns back to (-2,
// 0, 0).
btTransform Physics::Impl::partPose(const Collider& c, const Transform& body) const {
  const Transform& t = c.transform();
  Quat inv = glm::conjugate(body.rotation());
  Vec3 p = inv * (t.transformPoint(c.center()) - body.position());
  return toBt(p, glm::normalize(inv * t.rotation()));
}

// Returns the cached collision points of a mesh, unscaled, and computes them when the address is
// new or the content differs. The reference points into the cache entry, whose points a later
// rebuild replaces. A null mesh counts as empty and gets the unit box.
const std::vector<btVector3>& Physics::Impl::hullOf(const Mesh* mesh) {
  // Keyed by address, checked by content: a generated mesh may be freed and another made at the
  // same address.
  double sum = 0;
  size_t count = mesh ? mesh->positions.size() : 0;
  for (size_t k = 0; k < count; ++k) {
    const Vec3& v = mesh->positions[k];
    // The weights make the sum depend on the axis and, through k % 13, on the vertex's place in
    // the list: (1, 0, 0) adds 1 at index 0 but 2 at index 1.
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
      // The summed normals tell which side is the face; when they cancel out or there are none,
      // the depth goes towards the negative end of the thin axis. A quad at y = 0 with normals up
      // gets four more points at y = -0.02.
      btVector3 back = glm::length(facing) > 1e-6f ? -toBt(glm::normalize(facing)) : btVector3(0, 0, 0);
      if (back.isZero()) back[ext.minAxis()] = -1;
      size_t n = pts.size();
      for (size_t k = 0; k < n; ++k) pts.push_back(pts[k] + back * 0.02f);
    }
  }
  if (pts.size() < 4) {
    if (mesh) log::warn("PHYSICS", "mesh collider: the mesh has no volume; using a unit box");
    pts.clear();
    // Each bit of k picks the sign on one axis, which gives the eight corners: k = 5 is (0.5,
    // -0.5, 0.5).
    for (int k = 0; k < 8; ++k) pts.emplace_back(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f);
  }
  Hull& h = hulls[mesh];
  h.count = count;
  h.checksum = sum;
  h.points = std::move(pts);
  return h.points;
}

// Builds the Bullet shape for collider i at the given world scale and swaps it in. The collision
// object or the body's compound must be pointed at the new shape before sync ends, since the old
// one lives only until retired is cleared.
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
      // Bullet's capsule height runs between the centres of the end caps, so both radii come off
      // the total: height 2 with radius 0.5 leaves 1, and height 0.5 leaves 0, a ball.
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
  // The scale is stored with its signs, because bind and sync compare it with the raw world scale;
  // the absolute value would make a mirrored collider look changed.
  e.builtScale = scale;
  e.shapeDirty = false;
}

// Puts collider i into the simulation; body is a slot in bodies, or negative for none. Triggers
// and colliders without a body get a collision object of their own, added at once. The others only
// join the body's solids and mark it dirty, and the body pass of sync puts them in its compound.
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

// Undoes bind. An own object leaves the world before it is freed, because the world holds a plain
// pointer to it; its shape stays for bind to reuse. A part's shape is retired instead, and the
// dirty flag makes the next bind build another.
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

// Takes a body out of the simulation. Its velocities are saved into the component first, so that a
// body that comes back starts with the speed it had.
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

// Builds the body's compound and sets up the Bullet body, new or reused, from the component's
// settings. The body is out of the world during the changes and goes back with a group and mask
// that fit its new state.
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
    // Children are added in the order of solids; updateParts relies on child k being solids[k].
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
    // Bullet reads zero inertia as no rotation about that axis, so each axis gets a tiny floor.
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
  // Adding a body to the world would otherwise give it the world's gravity, whatever useGravity_
  // says.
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
  // Bullet works out the gravity force from the mass, so this must follow the mass setup.
  body.setGravity(rb.useGravity_ && !kin ? toBt(physics.gravity_) : btVector3(0, 0, 0));

  // Drag d slows by a factor 1 / (1 + d dt) per step; Bullet's damping works per second.
  float dt = fixedDt();
  // The power is the share of speed left after one second. With d = 1 and dt = 0.02 each step
  // keeps 1 / 1.02, one second keeps about 0.37, and the damping is about 0.63.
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
  // A body without colliders gets mask 0, so that emptyShape pairs with nothing while the body
  // still moves.
  int mask = !hasShape ? 0 : (kin ? kMaskFixed : kMaskAll);
  world->addRigidBody(&body, group, mask);
  e.inWorld = true;
  // The old compound is freed only here, when the body already uses the new one.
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

// Moves the Bullet body to where code put the transform and leaves its velocity alone. It needs an
// existing Bullet body; sync calls it only for entries that are not dirty.
void Physics::Impl::teleport(int b) {
  BodyEntry& e = bodies[size_t(b)];
  Transform& t = e.rb->transform();
  e.lastPos = t.position();
  e.lastRot = t.rotation();
  btTransform pose = toBt(e.lastPos, e.lastRot);
  e.body->setWorldTransform(pose);
  // A kinematic body keeps its previous pose as the start of this step's motion, so that what
  // it pushes gets its speed.
  if (!e.kinematic) e.body->setInterpolationWorldTransform(pose);
  world->updateSingleAabb(e.body.get());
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

// Hands the forces collected by the component to Bullet and clears them. They are cleared for a
// kinematic body too, which takes none; otherwise they would pile up and all act when it is let
// go.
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

// Runs three passes whose order matters. The first settles which bodies take part and which moved;
// the second places the colliders by that and marks bodies dirty or childMoved; the third acts on
// those marks. The third hands over forces even without beforeStep, and Bullet adds them up until
// the step.
void Physics::Impl::sync(bool beforeStep) {
  // Nothing moved or changed since the last sync (a ray cast's, earlier in this step): only the
  // forces given since then are still to be handed over.
  World& w = physics.world();
  if (!dirty && w.transformStamp() == syncedStamp && w.destroyRequests() == syncedDestroys) {
    if (beforeStep)
      for (int b = 0; b < int(bodies.size()); ++b)
        if (bodies[size_t(b)].rb && bodies[size_t(b)].live) applyPending(b);
    return;
  }

  // Bodies leaving, arriving or moved by code.
  for (int b = 0; b < int(bodies.size()); ++b) {
    BodyEntry& e = bodies[size_t(b)];
    if (!e.rb) continue;
    bool want = !leaving(*e.rb);
    if (e.live && !want) {
      takeOut(b);
      // A new epoch makes the colliders look up their owner again in the next pass.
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
    // writeBack stores the version after its own write, so a higher one here means that something
    // else moved the transform.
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
    // A part's own version may be unchanged while its body was scaled, so the scale test below
    // also looks at the body's move.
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
      // Only marked here; however many parts move, the next pass updates the compound once.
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

  // Old shapes are freed only here, because compounds may point at them until the body pass has
  // rebuilt them.
  retired.clear();
  dirty = false;
  syncedStamp = w.transformStamp();
  syncedDestroys = w.destroyRequests();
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
    // A resting child body whose parent body moved 1 m still has p equal to lastPos, but its
    // transform went along by 1 m; carried catches that. When nothing moved, the transform is left
    // untouched.
    if (carried || p != e.lastPos || q != e.lastRot) {
      t.setPositionAndRotation(p, q);
      e.lastPos = p;
      e.lastRot = q;
    }
    // Taken after the write, so that the next sync does not take this move for one made by code.
    e.version = chainVersion(&t, nullptr);
  }
}

}  // namespace ef
