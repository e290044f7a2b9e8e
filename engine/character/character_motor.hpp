#pragma once
// CharacterMotor: walks a third-person character over the ground. Its object needs a dynamic
// Rigidbody (the motor freezes its rotation: the motor turns it) and a CapsuleCollider; the
// character's pivot is at its feet. Each physics step:
//   - the movement axes (x right, y forward; see CharacterInput) are turned into a direction on
//     the ground plane, relative to the yaw of `camera` (Camera::main() when unset; the world
//     axes when there is no camera at all)
//   - the body's horizontal velocity moves toward direction * moveSpeed by at most
//     acceleration (m/s²; airControl times that in the air), keeping its vertical velocity, so
//     gravity holds it down and walls stop it like any body
//   - the character turns toward its direction of motion by at most turnSpeed degrees a second
//   - a ray cast down from groundProbeHeight above the feet looks for ground within
//     groundProbeHeight + groundProbeDistance
// With inputEnabled false (gameplay input not allowed, or the character is dead) the axes count
// as zero and the character comes to a stop. A kinematic body is left alone entirely.
// The motor writes the bool `movingParameter` ("Moving") of an Animator on its object.
//
//   motor->moveSpeed, acceleration, airControl, turnSpeed, inputEnabled, camera
//   motor->setMoveInput(axes) / moveInput()      (the length is kept within 1)
//   motor->currentVelocity()                     the body's velocity
//   motor->isGrounded(), groundNormal()
//   motor->moveDirection()                       the wanted direction of the last step
//   fields for scripts: moveSpeed, inputEnabled, grounded

#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace ef {

class Rigidbody;
class Animator;

class CharacterMotor : public Component {
 public:
  float moveSpeed = 4.0f;
  float acceleration = 25.0f;
  float airControl = 0.2f;
  float turnSpeed = 600.0f;
  bool inputEnabled = true;
  Ref<GameObject> camera;
  float groundProbeHeight = 0.25f;
  float groundProbeDistance = 0.15f;
  std::string movingParameter = "Moving";

  void setMoveInput(Vec2 axes);
  [[nodiscard]] Vec2 moveInput() const { return input_; }
  [[nodiscard]] Vec3 currentVelocity() const;
  [[nodiscard]] bool isGrounded() const { return grounded_; }
  [[nodiscard]] Vec3 groundNormal() const { return groundNormal_; }
  [[nodiscard]] Vec3 moveDirection() const { return direction_; }

  void wake() override;
  void fixedStep() override;
  const FieldTable* fields() const override;

 private:
  [[nodiscard]] Vec3 wantedDirection() const;
  void probeGround();

  Ref<Rigidbody> body_;
  Ref<Animator> animator_;
  Vec2 input_{0};
  Vec3 direction_{0};
  Vec3 groundNormal_{0, 1, 0};
  bool grounded_ = false;
};

}  // namespace ef
