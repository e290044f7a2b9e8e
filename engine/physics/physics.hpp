#pragma once
// Physics: the world's rigid-body simulation (Bullet underneath), kept in step with the
// transforms. Created on first use by a collider or rigid body; Physics::of(world) reaches it.
//
// Each fixed step (0.02 s, one simulation step, no substeps):
//   1. changes made by code are pushed in: colliders and bodies added, removed, switched on or
//      off, resized or turned into triggers; static colliders and kinematic bodies moved;
//      dynamic bodies teleported; objects reparented (a collider then belongs to its new
//      nearest body)
//   2. one step of the simulation
//   3. dynamic bodies' poses are written back to their transforms (parents before children)
//   4. trigger enter/exit and contact enter/stay/exit are worked out and delivered; handlers
//      may add, remove, destroy and move anything
//   5. every body's pose is put on record for drawing
//
// Drawn poses: physics steps at 50 Hz and pictures come at the display's rate, so a body is
// drawn between its poses after the last two steps, as far along as game time has gone past
// the last one (Time::stepFraction()). Only the picture sees it: around each picture
// (World::beginPicture / endPicture) the bodies' transforms take those poses without counting
// as a move, and get their own back. Game code, stored values, script checks and the state hash read
// the physics poses. A body that code moved since the last step (a teleport, a tween) is drawn
// where it is, and its next step starts from there, so a jump is never smeared.
//   Rigidbody::drawnPosition()             where the body shows in this frame's picture
//
//   Physics::of(world)                      the world's physics (created on first use)
//   gravity()/setGravity(g)                 (0, -9.81, 0)
//   raycast(origin, dir, maxDist, hit, hitTriggers = true)   nearest hit; sees code moves at once
//   syncTransforms()                        push code-made changes now (ray casts do it themselves)
//   bodyCount(), colliderCount()            bodies and colliders taking part
//   physics::raycast(world, ...)            the same on a world that may have no physics yet
//
// A ray that starts inside a collider does not hit that collider. Pointer presses reach
// colliders through the ray cast (engine/input/picking.hpp).

#include <memory>

#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"

namespace ef {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
class World;

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;  // the collider's object
  Rigidbody* rigidbody = nullptr;    // the body the collider belongs to, or null
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  [[nodiscard]] Transform* transform() const;
};

class Physics : public Subsystem {
 public:
  Physics();
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  [[nodiscard]] static Physics& of(World& world);

  [[nodiscard]] Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& g);

  [[nodiscard]] bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                             bool hitTriggers = true);
  void syncTransforms();

  [[nodiscard]] int bodyCount() const;
  [[nodiscard]] int colliderCount() const;

  void fixedStep() override;
  void beginFrame() override;
  void beforePicture() override;
  void afterPicture() override;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;

  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void colliderChanged(Collider& c);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void bodyChanged(Rigidbody& rb);
  [[nodiscard]] bool bodyVelocity(const Rigidbody& rb, Vec3& linear, Vec3& angular) const;
  [[nodiscard]] Vec3 drawnPosition(const Rigidbody& rb) const;
  void setBodyVelocity(Rigidbody& rb);

  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
};

namespace physics {
// Physics::raycast on the world's physics; false when it has none yet.
[[nodiscard]] bool raycast(const World& world, const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, bool hitTriggers = true);
}  // namespace physics

}  // namespace ef
