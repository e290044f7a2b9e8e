/*
 * Takes hits for a character and carries out its death. A hit runs in a fixed order: record,
 * health, push, onDamage, then death if the health is gone. Death raises its flag first, then
 * stops the motor, drives the animator and calls onDeath.
 */
#include "engine/character/character_health.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/character/character_motor.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace ef {

void CharacterHealth::damage(float amount, const Vec3& hitPosition, const Vec3& force) {
  if (dead_) return;
  // The first hit fills the health from maxHealth, so a maximum changed before then still counts;
  // later changes to maxHealth leave health_ as it is.
  if (!filled_) {
    health_ = maxHealth;
    filled_ = true;
  }
  lastHitPosition_ = hitPosition;
  lastHitForce_ = force;
  if (amount > 0) health_ = std::max(0.0f, health_ - amount);
  if (force != Vec3(0)) {
    if (Rigidbody* rb = gameObject().findComponentAbove<Rigidbody>())
      rb->addForceAtPosition(force, hitPosition, ForceMode::Impulse);
  }
  if (onDamage) onDamage(amount, hitPosition, force);
  // onDamage may itself have called damage() and killed the character, so dead_ is tested again to
  // keep death from running twice.
  if (health_ <= 0 && !dead_) die();
}

const FieldTable* CharacterHealth::fields() const {
  static const FieldTable table = FieldTable::of<CharacterHealth>()
                                      .add("maxHealth", &CharacterHealth::maxHealth)
                                      .add("health", [](const CharacterHealth& h) { return h.health(); })
                                      .add("dead", [](const CharacterHealth& h) { return h.isDead(); });
  return &table;
}

void CharacterHealth::die() {
  // Set before any callback, so a damage() call made from onDeath returns at once.
  dead_ = true;
  log::info("CHARACTER", "'", name(), "' died");
  if (auto* m = getComponent<CharacterMotor>()) {
    m->inputEnabled = false;
    m->setMoveInput(Vec2(0));
  }
  if (auto* a = getComponent<Animator>()) {
    if (!deadParameter.empty()) a->setBool(deadParameter, true);
    if (!dieState.empty() && a->hasState(dieState) && a->currentState() != dieState) a->crossFade(dieState, 0.1f);
  }
  if (onDeath) onDeath();
}

}  // namespace ef
