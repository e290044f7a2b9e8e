#pragma once
// CharacterHealth: the character's hit points and what a hit does to it.
//
// damage(amount, hitPosition, force): the health drops by amount (never below 0; a negative
// amount heals nothing) and the force (world space, newton-seconds) pushes the character's rigid
// body as an impulse at the hit position, in the next physics step. When the health reaches 0
// the character dies, once: the motor on its object stops taking input, its Animator gets the
// bool `deadParameter` ("Dead") and plays `dieState` ("Die") when it has one, and onDeath runs.
// A dead character takes no more damage and no more pushes.
//
//   hp->maxHealth (100), health(), isDead(), fraction() (health / maxHealth)
//   hp->damage(amount, hitPosition, force)
//   hp->onDamage(amount, hitPosition, force), hp->onDeath()   optional callbacks
//   hp->lastHitPosition(), lastHitForce()
//   fields for scripts: maxHealth, health, dead

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace ef {

class CharacterHealth : public Component {
 public:
  float maxHealth = 100.0f;
  std::string dieState = "Die";
  std::string deadParameter = "Dead";
  std::function<void(float amount, const Vec3& hitPosition, const Vec3& force)> onDamage;
  std::function<void()> onDeath;

  void damage(float amount, const Vec3& hitPosition, const Vec3& force);
  [[nodiscard]] float health() const { return filled_ ? health_ : maxHealth; }
  [[nodiscard]] bool isDead() const { return dead_; }
  [[nodiscard]] float fraction() const { return maxHealth > 0 ? health() / maxHealth : 0.0f; }
  [[nodiscard]] Vec3 lastHitPosition() const { return lastHitPosition_; }
  [[nodiscard]] Vec3 lastHitForce() const { return lastHitForce_; }

  const FieldTable* fields() const override;

 private:
  void die();

  float health_ = 0;
  bool filled_ = false;  // health_ holds a value (until then it reads maxHealth)
  bool dead_ = false;
  Vec3 lastHitPosition_{0};
  Vec3 lastHitForce_{0};
};

}  // namespace ef
