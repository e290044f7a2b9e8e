/*
 * Hangs timed removal, timed hiding and a pose reset on the engine's enable and disable callbacks.
 * Both timers read their delay at switch-on, so a changed time counts from the next one.
 */
#include "game/fx/lifetime.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/math/math.hpp"
#include "game/state/game_manager.hpp"

void DestroyObject::onEnable() { world().destroy(&gameObject(), time); }

void DestroyObject::onDisable() {
  // An object already on its way out must not be handed to destroy again.
  if (!gameObject().destroying()) world().destroy(&gameObject());
}

const ef::FieldTable* DestroyObject::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<DestroyObject>().add("time", &DestroyObject::time);
  return &table;
}

void DisableObject::onEnable() {
  // The name is the key that onDisable cancels by, so the two strings must match.
  callLater("Disable", time, [this] { Disable(); });
}

void DisableObject::onDisable() {
  // Hidden by someone else first: the old hide must not cut the next showing short.
  cancelCall("Disable");
}

// Called early by hand, this still leaves no timer behind: switching the object off leads to
// onDisable, which cancels the pending call.
void DisableObject::Disable() {
  GameManager::Instance().isOverPopup = false;
  gameObject().setActive(false);
}

const ef::OperationTable* DisableObject::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<DisableObject>().add("Disable", &DisableObject::Disable);
  return &table;
}

const ef::FieldTable* DisableObject::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<DisableObject>().add("time", &DisableObject::time);
  return &table;
}

void CheckDisblePage::onDisable() { transform().setLocalEulerAngles(ef::Vec3(x, y, z)); }

const ef::FieldTable* CheckDisblePage::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<CheckDisblePage>()
                                          .add("x", &CheckDisblePage::x)
                                          .add("y", &CheckDisblePage::y)
                                          .add("z", &CheckDisblePage::z);
  return &table;
}
