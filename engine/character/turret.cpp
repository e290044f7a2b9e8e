/*
 * Turns a gun toward its target at a limited rate and fires projectiles that find their hits by
 * ray casts. Turret::update works per frame: it advances the shot clock, picks the aim point,
 * turns the head, then calls fire when both aim and clock allow it. fire hands speed, damage,
 * force, lifetime and owner to a TurretProjectile, which from then on moves by itself in the
 * physics steps. The owner link lets the shot pass through the turret it came from.
 */
#include "engine/character/turret.hpp"

#include <algorithm>
#include <cmath>

#include "engine/character/character_health.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"

namespace ef {

// ---------------------------------------------------------------- Turret

Transform& Turret::headTransform() const {
  GameObject* h = head.get();
  return h ? h->transform() : transform();
}

Transform& Turret::muzzleTransform() const {
  GameObject* m = muzzle.get();
  return m ? m->transform() : headTransform();
}

GameObject* Turret::fire() {
  Transform& from = muzzleTransform();
  Vec3 pos = from.position();
  Quat rot = from.rotation();
  GameObject* shot = nullptr;
  if (projectile) {
    shot = world().spawn(projectile, pos, rot);
  } else {
    // Made at the first shot that needs it and shared by the later ones.
    if (!material_) {
      material_ = Material::create("TurretShot", ShaderKind::Lit, projectileColor);
      material_->setEmissionColor(projectileColor);
      material_->enableKeyword(Material::kEmission);
    }
    world().beginBuild();
    shot = world().createObject("TurretShot");
    shot->transform().setPositionAndRotation(pos, rot);
    shot->transform().setLocalScale(Vec3(0.18f));
    auto* r = shot->addComponent<MeshRenderer>(Primitive::Sphere, material_);
    r->castShadows = false;
    world().endBuild();
  }
  // Returning here leaves the count and the clock alone, so update tries again on its next frame.
  if (!shot) return nullptr;
  auto* p = shot->getComponent<TurretProjectile>();
  // A prefab may bring its own TurretProjectile; its values are overwritten below. The lifetime
  // must be set before the projectile's start hook, which reads it once.
  if (!p) p = shot->addComponent<TurretProjectile>();
  // The shot follows the muzzle, not the exact line to the target, so it may be off by up to
  // fireAngle.
  p->velocity = (rot * kForward) * projectileSpeed;
  p->damage = damage;
  p->force = force;
  p->lifetime = projectileLifetime;
  p->owner = &gameObject();
  if (ParticleSystem* flash = muzzleFlash.get()) flash->emit(muzzleFlashCount);
  ++shots_;
  clock_ = 0;
  return shot;
}

void Turret::update() {
  float dt = world().time().deltaTime();
  if (dt <= 0) return;
  // A negative clock means no shot yet and must not advance, or it would turn into a running wait.
  // The clock also runs without a target, so a rested gun can fire as soon as it aims.
  if (clock_ >= 0) clock_ += dt;
  GameObject* t = target.get();
  // Nobody shoots at the fallen: a dead target is no target.
  CharacterHealth* hp = t ? t->findComponentAbove<CharacterHealth>() : nullptr;
  if (!t || (hp && hp->isDead())) {
    aimed_ = false;
    return;
  }
  Transform& h = headTransform();
  Vec3 aimAt = t->transform().position() + kUp * aimHeight;
  if (leadShots && projectileSpeed > 0) {
    if (auto* rb = t->findComponentAbove<Rigidbody>()) {
      // Two passes are close enough: the flight time to where the target will be.
      Vec3 v = rb->velocity();
      Vec3 from = muzzleTransform().position();
      Vec3 ahead = aimAt;
      // With a target 14 m away crossing at 7 m/s and a shot at 14 m/s, the first pass leads by 7
      // m; the second measures 15.65 m to that point and leads by 7.83 m.
      for (int i = 0; i < 2; ++i) ahead = aimAt + v * (glm::length(ahead - from) / projectileSpeed);
      aimAt = ahead;
    }
  }
  Vec3 to = aimAt - h.position();
  // Too short to give a direction; the head and aimed_ stay as they were.
  if (glm::length(to) < 1e-4f) return;
  Quat want = lookRotation(to, kUp);
  h.setRotation(rotateTowards(h.rotation(), want, turnSpeed * dt));
  Vec3 shotDir = muzzleTransform().forward();
  Vec3 toFromMuzzle = aimAt - muzzleTransform().position();
  float cosAngle = glm::dot(glm::normalize(shotDir), glm::normalize(toFromMuzzle));
  // A smaller angle has a larger cosine, hence >=. The default 10 degrees needs about 0.985.
  aimed_ = cosAngle >= std::cos(fireAngle * kDeg2Rad);
  // The tiny slack absorbs rounding in the summed frame times, which could otherwise delay a shot
  // by a frame.
  bool ready = clock_ < 0 || clock_ + 1e-6f >= fireInterval;
  if (aimed_ && ready) fire();
}

const FieldTable* Turret::fields() const {
  static const FieldTable table = FieldTable::of<Turret>()
                                      .add("shotsFired", [](const Turret& t) { return t.shotsFired(); })
                                      .add("aimed", [](const Turret& t) { return t.aimed(); })
                                      .add("damage", &Turret::damage)
                                      .add("fireInterval", &Turret::fireInterval);
  return &table;
}

// ---------------------------------------------------------------- TurretProjectile

void TurretProjectile::start() { world().destroy(&gameObject(), std::max(lifetime, 0.001f)); }

void TurretProjectile::fixedStep() {
  // Keeps a shot that has already struck from doing damage again, should another step reach it
  // before it is gone.
  if (hit_) return;
  float dt = world().time().fixedDeltaTime();
  float speed = glm::length(velocity);
  if (speed <= 0) return;
  Vec3 dir = velocity / speed;
  float travel = speed * dt;
  Vec3 origin = transform().position();
  Physics& physics = Physics::of(world());
  GameObject* own = owner.get();
  float covered = 0;
  // A few casts at most: each one that finds the firing turret goes on just past it.
  for (int attempt = 0; attempt < 4 && covered < travel; ++attempt) {
    RaycastHit hit;
    if (!physics.raycast(origin + dir * covered, dir, travel - covered, hit, false)) break;
    GameObject* struck = hit.rigidbody ? &hit.rigidbody->gameObject() : hit.gameObject;
    if (own && struck && struck->transform().isChildOf(own->transform())) {
      // The extra centimetre starts the next cast beyond the surface just found, so it is not met
      // again.
      covered += hit.distance + 0.01f;
      continue;
    }
    hit_ = true;
    if (CharacterHealth* hp = hit.gameObject ? hit.gameObject->findComponentAbove<CharacterHealth>() : nullptr)
      hp->damage(damage, hit.point, dir * force);
    world().destroy(&gameObject());
    return;
  }
  // Reached when no hit ended the flight; a shot that strikes is destroyed without being moved to
  // the hit point.
  transform().setPosition(origin + velocity * dt);
}

}  // namespace ef
