/*
 * Shows or hides the forge entry object according to what lies straight ahead of the character.
 * `once` remembers whether it is showing, so setActive() is called on a change and not on every
 * frame.
 */
#include "game/forge/player_raycaster.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics.hpp"
#include "game/names.hpp"

void PlayerRaycaster::update() {
  ef::RaycastHit hit;
  bool any = ef::physics::raycast(world(), transform().position(), transform().forward(), Range, hit);
  if (any) {
    // Returning here leaves `once` alone, which is how other objects keep the current display.
    if (once || !hit.gameObject || !hit.gameObject->hasTag(game::tag::Plane)) return;
    // Set before the check on `forge`, so an unset object is logged once per sighting, not every
    // frame.
    once = true;
    if (forge)
      forge->setActive(true);
    else
      ef::log::error("FORGE", "PlayerRaycaster: no forge entry object set");
    return;
  }
  if (!once) return;
  once = false;
  if (forge) forge->setActive(false);
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* PlayerRaycaster::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<PlayerRaycaster>()
                                          .add("Range", &PlayerRaycaster::Range)
                                          .add("forge", &PlayerRaycaster::forge)
                                          .add("once", &PlayerRaycaster::once);
  return &table;
}
