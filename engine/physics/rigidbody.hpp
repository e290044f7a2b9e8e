#pragma once
// Rigidbody: puts its object (and the colliders on it and below it that have no nearer body)
// under the physics simulation. The body's origin is its object's position, which is also its
// centre of mass.
//
//   mass()/setMass(m)                  1 by default
//   useGravity()/setUseGravity(b)      true by default; gravity is the world's (0, -9.81, 0)
//   isKinematic()/setKinematic(b)      moved only by code (its transform), pushes dynamic bodies
//   drag()/setDrag(d), angularDrag()/setAngularDrag(d)   per second; 0 and 0.05 by default
//   constraints()/setConstraints(mask), freezeRotation(b)  RigidbodyConstraints flags, world axes
//   velocity()/setVelocity(v), angularVelocity()/setAngularVelocity(v)  (m/s, rad/s)
//   addForce(f, mode), addTorque(t, mode), addForceAtPosition(f, p, mode)
//   addExplosionForce(power, centre, radius, upwardsModifier = 0, mode = Force)
//     power * (1 - distance / radius) (full power everywhere when radius is 0), nothing at or
//     beyond the radius, along the line from (centre - upwardsModifier * up) to the body.
//
//   drawnPosition()                    where the body shows in this frame's picture: between its
//                                      poses after the last two physics steps (physics.hpp); its
//                                      position when it has no such poses yet
//
// Scripts read and write the fields kinematic, useGravity and mass.
//
// Forces and impulses act in the next physics step. Removing the component (destroy) or
// switching its object off takes effect at once: its colliders stay where they are as static
// colliders.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace ef {

class Physics;

enum class ForceMode {
  Force,           // newtons over one step
  Impulse,         // newton-seconds at once
  VelocityChange,  // like Impulse, ignoring mass
  Acceleration,    // like Force, ignoring mass
};

namespace RigidbodyConstraints {
enum : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
}  // namespace RigidbodyConstraints

class Rigidbody final : public Component {
 public:
  [[nodiscard]] float mass() const { return mass_; }
  void setMass(float m);
  [[nodiscard]] bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  [[nodiscard]] bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on);
  [[nodiscard]] float drag() const { return drag_; }
  void setDrag(float d);
  [[nodiscard]] float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  [[nodiscard]] uint32_t constraints() const { return constraints_; }
  void setConstraints(uint32_t mask);
  void freezeRotation(bool on);

  [[nodiscard]] Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  [[nodiscard]] Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);

  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void addExplosionForce(float power, const Vec3& centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  [[nodiscard]] Vec3 drawnPosition() const;

  void onEnable() override;
  void onDisable() override;
  const FieldTable* fields() const override;

 private:
  friend class Physics;
  friend class Collider;
  void settingsChanged();

  float mass_ = 1.0f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  uint32_t constraints_ = RigidbodyConstraints::None;

  // Kept here until the simulation takes them (the body may not be in the world yet).
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
  Vec3 force_{0};
  Vec3 torque_{0};
  Vec3 impulse_{0};
  Vec3 angularImpulse_{0};

  Physics* physics_ = nullptr;
  int slot_ = -1;
};

}  // namespace ef
