/*
 * Steers a rigid body from stored movement axes. Input arrives through setMoveInput at any time
 * and is kept until replaced; each physics step probes the ground, turns the axes into a world
 * direction, then adjusts velocity, facing and the animator from that one direction. The body
 * found in wake() is required: without it a step does nothing but clear the direction.
 */
#include "engine/character/character_motor.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"

namespace ef {

void CharacterMotor::setMoveInput(Vec2 axes) {
  float len = glm::length(axes);
  // Keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71), while a half-pushed
  // stick keeps its shorter length and so walks slower.
  input_ = len > 1.0f ? axes / len : axes;
}

Vec3 CharacterMotor::currentVelocity() const {
  Rigidbody* rb = body_.get();
  return rb ? rb->velocity() : Vec3(0);
}

void CharacterMotor::wake() {
  Rigidbody* rb = getComponent<Rigidbody>();
  if (!rb) {
    log::warn("CHARACTER", "'", name(), "' has no rigid body; it gets one");
    rb = gameObject().addComponent<Rigidbody>();
  }
  rb->freezeRotation(true);
  body_ = rb;
  if (!getComponent<CapsuleCollider>()) log::warn("CHARACTER", "'", name(), "' has no capsule collider");
  animator_ = getComponent<Animator>();
}

Vec3 CharacterMotor::wantedDirection() const {
  if (!inputEnabled || input_ == Vec2(0)) return Vec3(0);
  const Transform* view = nullptr;
  if (GameObject* c = camera.get())
    view = &c->transform();
  else if (Camera* m = Camera::main(world()))
    view = &m->transform();
  Vec3 fwd = kForward;
  if (view) {
    Vec3 f = view->forward();
    f.y = 0;
    // A camera looking straight down steers by its up axis instead.
    if (glm::length(f) < 1e-3f) {
      f = view->up();
      f.y = 0;
    }
    // If no usable horizontal part is left, the world's forward axis stands in, which avoids
    // normalizing a zero vector.
    if (glm::length(f) > 1e-6f) fwd = glm::normalize(f);
  }
  // The forward vector turned a quarter about the up axis: forward (0, 0, 1) gives right (1, 0,
  // 0).
  Vec3 right(fwd.z, 0, -fwd.x);
  Vec3 d = right * input_.x + fwd * input_.y;
  float len = glm::length(d);
  return len > 1.0f ? d / len : d;
}

void CharacterMotor::probeGround() {
  // The ray starts above the feet so that ground level with them, or slightly higher, is still in
  // front of it. With the defaults it is 0.4 long and reaches 0.15 below the feet.
  Vec3 origin = transform().position() + kUp * groundProbeHeight;
  RaycastHit hit;
  grounded_ = Physics::of(world()).raycast(origin, -kUp, groundProbeHeight + groundProbeDistance, hit, false);
  groundNormal_ = grounded_ ? hit.normal : kUp;
}

void CharacterMotor::fixedStep() {
  Rigidbody* rb = body_.get();
  if (!rb || rb->isKinematic()) {
    direction_ = Vec3(0);
    return;
  }
  float dt = world().time().fixedDeltaTime();
  // Must come before the acceleration is chosen, which depends on grounded_.
  probeGround();
  direction_ = wantedDirection();

  Vec3 v = rb->velocity();
  Vec3 flat(v.x, 0, v.z);
  Vec3 want = direction_ * moveSpeed;
  float accel = grounded_ ? acceleration : acceleration * airControl;
  // With the defaults and a step of 0.02 s the velocity changes by at most 0.5 m/s on the ground,
  // so reaching 4 m/s from rest takes 8 steps; in the air the limit is 0.1 m/s.
  Vec3 next = moveTowards(flat, want, accel * dt);
  if (next != flat) rb->setVelocity(Vec3(next.x, v.y, next.z));

  if (glm::length(direction_) > 1e-3f) {
    Quat face = lookRotation(Vec3(direction_.x, 0, direction_.z), kUp);
    Quat cur = transform().rotation();
    Quat turned = rotateTowards(cur, face, turnSpeed * dt);
    if (!sameRotation(turned, cur, 1e-6f)) transform().setRotation(turned);
  }

  if (!animator_) animator_ = getComponent<Animator>();
  // Follows the wanted direction and not the real speed, so a character pushing against a wall
  // still counts as moving.
  if (Animator* a = animator_.get(); a && !movingParameter.empty())
    a->setBool(movingParameter, glm::length(direction_) > 0.1f);
}

const FieldTable* CharacterMotor::fields() const {
  static const FieldTable table = FieldTable::of<CharacterMotor>()
                                      .add("moveSpeed", &CharacterMotor::moveSpeed)
                                      .add("inputEnabled", &CharacterMotor::inputEnabled)
                                      .add("grounded", [](const CharacterMotor& m) { return m.isGrounded(); });
  return &table;
}

}  // namespace ef
