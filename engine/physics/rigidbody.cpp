/*
 * Holds a body's settings, velocities and pending forces, and passes changes on to the Physics
 * object that simulates it. Setters store the value and call settingsChanged. Velocity reads and
 * writes go to the simulation when it has the body, and to the stored fields otherwise. Forces
 * only add up in fields until the simulation takes and clears them. onEnable asks Physics to add
 * the body, and onDisable to remove it.
 */
#include "engine/physics/rigidbody.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics.hpp"

namespace ef {

void Rigidbody::settingsChanged() {
  if (physics_ && slot_ >= 0) physics_->bodyChanged(*this);
}

void Rigidbody::setMass(float m) {
  // The floor comes before the comparison, so setting 0 twice changes nothing the second time. It
  // also keeps the mass above zero, which Bullet would take as immovable.
  m = std::max(m, 1e-6f);
  if (mass_ == m) return;
  mass_ = m;
  settingsChanged();
}

void Rigidbody::setUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  settingsChanged();
}

void Rigidbody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  settingsChanged();
}

void Rigidbody::setDrag(float d) {
  d = std::max(d, 0.0f);
  if (drag_ == d) return;
  drag_ = d;
  settingsChanged();
}

void Rigidbody::setAngularDrag(float d) {
  d = std::max(d, 0.0f);
  if (angularDrag_ == d) return;
  angularDrag_ = d;
  settingsChanged();
}

void Rigidbody::setConstraints(uint32_t mask) {
  if (constraints_ == mask) return;
  constraints_ = mask;
  settingsChanged();
}

void Rigidbody::freezeRotation(bool on) {
  uint32_t mask = on ? (constraints_ | RigidbodyConstraints::FreezeRotation)
                     : (constraints_ & ~uint32_t(RigidbodyConstraints::FreezeRotation));
  setConstraints(mask);
}

Vec3 Rigidbody::velocity() const {
  Vec3 linear, angular;
  if (physics_ && slot_ >= 0 && physics_->bodyVelocity(*this, linear, angular)) return linear;
  return velocity_;
}

Vec3 Rigidbody::drawnPosition() const {
  return physics_ && slot_ >= 0 ? physics_->drawnPosition(*this) : transform().position();
}

Vec3 Rigidbody::angularVelocity() const {
  Vec3 linear, angular;
  if (physics_ && slot_ >= 0 && physics_->bodyVelocity(*this, linear, angular)) return angular;
  return angularVelocity_;
}

// setBodyVelocity gets only the component, so both stored velocities must be current. The spin is
// read back first; otherwise setting the linear velocity could bring back an old spin.
void Rigidbody::setVelocity(const Vec3& v) {
  velocity_ = v;
  Vec3 linear, angular;
  if (physics_ && slot_ >= 0 && physics_->bodyVelocity(*this, linear, angular)) angularVelocity_ = angular;
  if (physics_ && slot_ >= 0) physics_->setBodyVelocity(*this);
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  Vec3 linear, angular;
  if (physics_ && slot_ >= 0 && physics_->bodyVelocity(*this, linear, angular)) velocity_ = linear;
  if (physics_ && slot_ >= 0) physics_->setBodyVelocity(*this);
}

// The modes that ignore mass are multiplied by the mass at the time of the call, which cancels the
// later division: mass 2 and acceleration 3 store a force of 6.
void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: force_ += f * mass_; break;
    case ForceMode::Impulse: impulse_ += f; break;
    case ForceMode::VelocityChange: impulse_ += f * mass_; break;
  }
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
  // Torques that "ignore mass" are taken as plain torques: the shapes' inertia is an estimate.
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    torque_ += t;
  else
    angularImpulse_ += t;
}

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode) {
  addForce(f, mode);
  addTorque(glm::cross(worldPoint - transform().position(), f), mode);
}

// The push fades with the distance to the real centre, while its direction comes from the lowered
// point. Power 100, radius 10 and distance 4 give 100 * 0.6 = 60.
void Rigidbody::addExplosionForce(float power, const Vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  Vec3 pos = transform().position();
  float dist = glm::length(pos - centre);
  float falloff = 1.0f;
  if (radius > 0) {
    if (dist >= radius) return;
    falloff = 1.0f - dist / radius;
  }
  // The push comes from a point below the centre, which lifts what it throws.
  Vec3 from = centre - Vec3(0, upwardsModifier, 0);
  Vec3 dir = pos - from;
  float len = glm::length(dir);
  // A body right at the source has no direction to go, so it is pushed up instead of dividing by
  // zero.
  dir = len > 1e-6f ? dir / len : kUp;
  addForce(dir * (power * falloff), mode);
}

void Rigidbody::onEnable() { Physics::of(world()).addBody(*this); }

void Rigidbody::onDisable() {
  if (physics_) physics_->removeBody(*this);
  // Forces not yet taken are dropped, so that they do not act when the body is enabled again.
  force_ = torque_ = impulse_ = angularImpulse_ = Vec3(0);
}

const FieldTable* Rigidbody::fields() const {
  static const FieldTable table =
      FieldTable::of<Rigidbody>()
          .add(
              "kinematic", [](const Rigidbody& r) { return r.isKinematic(); },
              [](Rigidbody& r, bool v) { r.setKinematic(v); })
          .add(
              "useGravity", [](const Rigidbody& r) { return r.useGravity(); },
              [](Rigidbody& r, bool v) { r.setUseGravity(v); })
          .add(
              "mass", [](const Rigidbody& r) { return r.mass(); }, [](Rigidbody& r, float v) { r.setMass(v); });
  return &table;
}

}  // namespace ef
