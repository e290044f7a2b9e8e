/*
 * Steps a Bullet world in time with the game's objects and answers ray casts against it. Colliders
 * and bodies sit in slot lists: adding or changing one fills or flags its entry and sets dirty,
 * and sync later carries that into Bullet, which is why a step and a ray cast both begin with it.
 * Removal acts at once instead. The Bullet subclasses save repeated work on resting static pairs
 * and work out kinematic velocities from the motion between steps.
 */
#include "engine/physics/physics.hpp"

#include "engine/physics/physics_impl.hpp"

namespace ef {

namespace physics_detail {

Dispatcher::Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(&Dispatcher::nearCallback);
}

void Dispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Two static objects need a new narrow-phase test only after one of them has changed. Bullet
  // raises an object's update revision when its transform or shape is set, so the same pair of
  // revisions as last time means the earlier result still holds.
  if (!a->isStaticObject() || !b->isStaticObject()) {
    defaultNearCallback(pair, d, info);
    return;
  }
  auto& self = static_cast<Dispatcher&>(d);
  std::pair<int, int> now(a->getUpdateRevisionInternal(), b->getUpdateRevisionInternal());
  if (pair.m_algorithm) {
    auto it = self.settled_.find(pair.m_algorithm);
    if (it != self.settled_.end() && it->second == now) return;
  }
  defaultNearCallback(pair, d, info);
  // Looked up again because the default callback may just have created the algorithm; it can also
  // still be null.
  if (pair.m_algorithm) self.settled_[pair.m_algorithm] = now;
}

void Dispatcher::freeCollisionAlgorithm(void* ptr) {
  // Bullet reuses this memory. Were the entry left behind, a new algorithm at the same address
  // could inherit the old revisions and have its first test skipped.
  settled_.erase(ptr);
  btCollisionDispatcher::freeCollisionAlgorithm(ptr);
}

void DynamicsWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    // Kinematic bodies are left out here as well as static ones, so code that moves one must
    // refresh its bounds itself.
    if (o->isActive() && !o->isStaticOrKinematicObject()) updateSingleAabb(o);
  }
}

bool turnRate(const btMatrix3x3& from, const btMatrix3x3& to, btScalar dt, btVector3& rate) {
  // The turn is to * from^T; its skew part is 2 sin(angle) along the axis, its trace
  // 1 + 2 cos(angle).
  auto m = [&](int i, int j) { return to[i].dot(from[j]); };
  // Example: a turn of 30 degrees about y in 0.02 s gives a skew of length 1 and a cosine of
  // 0.866; atan2(0.5, 0.866) is 0.5236 rad, so the rate is 26.18 rad/s along y.
  btVector3 skew(m(2, 1) - m(1, 2), m(0, 2) - m(2, 0), m(1, 0) - m(0, 1));
  btScalar cosine = (m(0, 0) + m(1, 1) + m(2, 2) - 1) / 2;
  // Past 90 degrees the skew part shrinks again and vanishes at 180, leaving no axis to read. The
  // rate is then left unset and the caller must use another way.
  if (cosine < 0) return false;
  btScalar len = skew.length();
  // Without a turn the length is about zero and the division would fail.
  rate = len < SIMD_EPSILON ? btVector3(0, 0, 0) : skew * (btAtan2(len / 2, cosine) / (len * dt));
  return true;
}

void DynamicsWorld::saveKinematicState(btScalar dt) {
  if (dt == 0) return;
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
    if (!body || !body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
    // The interpolation transform holds the pose from the previous call, stored at the end of this
    // loop. A body moved 0.1 along x in 0.02 s gets 5 units/s; if it then rests, both poses match
    // and its velocity falls to zero. Without that store it would keep pushing what it touches.
    const btTransform& from = body->getInterpolationWorldTransform();
    const btTransform& to = body->getWorldTransform();
    btVector3 linear = (to.getOrigin() - from.getOrigin()) / dt, angular;
    if (!turnRate(from.getBasis(), to.getBasis(), dt, angular))
      btTransformUtil::calculateVelocity(from, to, dt, linear, angular);
    body->setLinearVelocity(linear);
    body->setAngularVelocity(angular);
    body->setInterpolationLinearVelocity(linear);
    body->setInterpolationAngularVelocity(angular);
    body->setInterpolationWorldTransform(to);
  }
}

}  // namespace physics_detail

Physics::Impl::Impl(Physics& p) : physics(p) {
  world = std::make_unique<DynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  // Static colliders are updated by hand when code moves them.
  world->setForceUpdateAllAabbs(false);
  // A moving proxy's bounds are fattened a quarter of its size along its motion, so that an
  // obstacle turning or sliding back and forth rebuilds its place in the tree, and looks for new
  // pairs, every few steps instead of every step.
  broadphase.m_prediction = 0.5f;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // Done before any object is added, so no pair already holds an algorithm of the replaced kind.
  useClosedFormContacts(dispatcher);
}

Physics::Impl::~Impl() {
  // Bullet's world keeps bare pointers to these objects, so they are taken out first, then the
  // world goes, and the entries holding them are cleared last.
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
  // A reused slot is wiped and gets a fresh serial, so anything remembered by serial cannot
  // mistake the new collider for the slot's previous one. Bodies draw from the same counter.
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
  // Unbinding comes while the entry is still whole. The shape is moved to retired rather than
  // destroyed here, and the slot is offered for reuse only once it is wiped.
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
  // A second removal ends here, since the first sets the slot to -1.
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

// ---------------------------------------------------------------- ray casts

btScalar Physics::Impl::RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  // Returning the current closest fraction refuses a hit without shortening the ray, so colliders
  // farther along can still be found.
  if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
  // For a compound shape Bullet passes the child's index as the triangle index; -1 stands for a
  // hit without such information.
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

// The body runs after gravity_ has received its default, so the new world starts with that value.
Physics::Physics() : impl_(std::make_unique<Impl>(*this)) { impl_->world->setGravity(toBt(gravity_)); }

// Defined here because the header only declares Impl, and unique_ptr needs the complete type to
// delete it.
Physics::~Physics() = default;

Physics& Physics::of(World& w) { return w.service<Physics>(); }

void Physics::setGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world->setGravity(toBt(g));
  // Bullet's world setter also overwrites the gravity of active bodies, so this must follow it to
  // restore zero where useGravity is off. It also reaches sleeping bodies, which that setter
  // passes over.
  for (auto& b : impl_->bodies)
    if (b.body && b.rb && !b.kinematic) b.body->setGravity(b.rb->useGravity() ? toBt(g) : btVector3(0, 0, 0));
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, bool hitTriggers) {
  float len = glm::length(direction);
  // Written as negations so that NaN is refused too. On this or any other false return, hit is
  // left untouched.
  if (!(len > 1e-9f) || !(maxDistance > 0)) return false;
  Impl& m = *impl_;
  m.sync(false);
  Vec3 d = direction / len;
  float dist = std::min(maxDistance, kMaxRayDistance);
  btVector3 from = toBt(origin);
  btVector3 to = toBt(origin + d * dist);
  Impl::RayCallback cb(m, hitTriggers);
  m.castRay(from, to, cb);
  if (cb.slot < 0) return false;
  Collider* c = m.colliders[size_t(cb.slot)].c;
  hit.collider = c;
  hit.gameObject = &c->gameObject();
  hit.rigidbody = m.bodyOf(cb.slot);
  // The fraction is of the capped length, not of direction's own. With direction (0, 0, 2), a
  // length of 10 and a fraction of 0.25, the distance is 2.5 and the point lies 2.5 along z.
  hit.distance = float(cb.m_closestHitFraction) * dist;
  hit.point = origin + d * hit.distance;
  hit.normal = cb.normal;
  return true;
}

void Physics::syncTransforms() { impl_->sync(false); }

int Physics::bodyCount() const {
  int n = 0;
  // Freed slots stay in the list, so its size would count too many.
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
  // With zero substeps Bullet advances once by exactly dt and carries no remainder into the next
  // call.
  m.world->stepSimulation(dt, 0, dt);
  // Poses are written back before events go out, so handlers read transforms from after the step.
  // Drawn poses are recorded last, once handlers have had their chance to move things.
  m.writeBack();
  m.gather();
  m.dispatch();
  m.recordDrawnPoses();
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
  // False means the simulation has no velocity to offer; the outputs are then unchanged.
  if (!b.live || !b.body || !b.inWorld) return false;
  linear = toVec(b.body->getLinearVelocity());
  angular = toVec(b.body->getAngularVelocity());
  return true;
}

void Physics::setBodyVelocity(Rigidbody& rb) {
  if (rb.slot_ < 0) return;
  BodyEntry& b = impl_->bodies[size_t(rb.slot_)];
  // A kinematic body is skipped because saveKinematicState derives its velocity from its motion.
  if (!b.live || !b.body || b.kinematic) return;
  // The factors drop motion along locked axes: (3, 2, 0) with a factor of (1, 0, 1) becomes (3, 0,
  // 0).
  b.body->setLinearVelocity(toBt(rb.velocity_) * b.body->getLinearFactor());
  b.body->setAngularVelocity(toBt(rb.angularVelocity_) * b.body->getAngularFactor());
}

namespace physics {
bool raycast(const World& world, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
             bool hitTriggers) {
  // findService works on a const world and may return null, so asking for a ray does not bring
  // physics into being.
  Physics* p = world.findService<Physics>();
  return p && p->raycast(origin, direction, maxDistance, hit, hitTriggers);
}
}  // namespace physics

}  // namespace ef
