#pragma once
// Turret: a gun that the game only switches on and off (the component's enabled flag). While
// enabled, every frame on game time, it turns `head` (its own object when unset) toward the
// target's position raised by aimHeight, at most turnSpeed degrees a second, and once it aims
// within fireAngle degrees it fires a projectile every fireInterval seconds. The shot clock runs
// only while enabled and is kept while disabled, so switching the turret off and on again never
// fires faster than once per interval; a fresh turret fires as soon as it aims. Disabled, it
// neither turns nor fires, and keeps its pose. A target whose CharacterHealth (on it or above
// it) is dead is no target: the turret holds its pose and its fire. With leadShots it aims where
// a target moving at its rigid body's velocity will be when the shot arrives.
//
// A shot leaves `muzzle` (the head when unset) along its forward axis at projectileSpeed: an
// object made by `projectile` (a small glowing ball when unset) that gets a TurretProjectile.
// The muzzle flash, when given, emits muzzleFlashCount particles.
//
// TurretProjectile flies straight, sweeping a ray over each physics step's path (so it cannot
// pass through a thin body), and on the first solid collider it meets (not triggers, not the
// turret that fired it) damages the CharacterHealth of that collider's body or its parents
// (damage, the hit point, velocity direction * force) and is destroyed; it is also destroyed
// after `lifetime` seconds of game time.
//
//   t->target, head, muzzle, muzzleFlash, fireInterval, projectileSpeed, damage, force, leadShots,
//   t->projectileLifetime, turnSpeed, fireAngle, aimHeight, projectile, projectileColor
//   t->shotsFired(), t->aimed()
//   t->fire()             one shot now, whatever the clock and the aim (enabled or not)
//   fields for scripts: shotsFired, aimed, damage, fireInterval

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/prefab.hpp"
#include "engine/math/math.hpp"
#include "engine/render/color.hpp"

namespace ef {

class ParticleSystem;
class Material;

class Turret : public Component {
 public:
  Ref<GameObject> target;
  Ref<GameObject> head;
  Ref<GameObject> muzzle;
  Ref<ParticleSystem> muzzleFlash;
  int muzzleFlashCount = 12;
  float fireInterval = 1.0f;
  float projectileSpeed = 14.0f;
  float projectileLifetime = 3.0f;
  float damage = 10.0f;
  float force = 60.0f;
  float turnSpeed = 240.0f;
  float fireAngle = 10.0f;
  float aimHeight = 1.0f;
  bool leadShots = false;
  Prefab projectile;
  Color projectileColor = Color::hex(0xff7a1a);

  [[nodiscard]] int shotsFired() const { return shots_; }
  [[nodiscard]] bool aimed() const { return aimed_; }
  GameObject* fire();

  void update() override;
  const FieldTable* fields() const override;

 private:
  [[nodiscard]] Transform& headTransform() const;
  [[nodiscard]] Transform& muzzleTransform() const;

  std::shared_ptr<Material> material_;
  float clock_ = -1;  // seconds since the last shot; < 0 before the first
  int shots_ = 0;
  bool aimed_ = false;
};

class TurretProjectile : public Component {
 public:
  Vec3 velocity{0};
  float damage = 10.0f;
  float force = 0.0f;
  float lifetime = 3.0f;
  Ref<GameObject> owner;  // its colliders are never hit

  [[nodiscard]] bool hasHit() const { return hit_; }

  void start() override;
  void fixedStep() override;

 private:
  bool hit_ = false;
};

}  // namespace ef
