#include "game/fx/bg_sound_controller.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

BgSoundController* BgSoundController::Instance() {
  ef::Instances* registry = ef::currentInstances();
  return registry ? registry->get<BgSoundController>() : nullptr;
}

void BgSoundController::wake() {
  // Not a plain scene singleton: the first keeper wins, not the newest.
  BgSoundController* live = world().instances().get<BgSoundController>();
  if (live && live != this) {
    // Switched off at once, so its own music never sounds over the kept one for that frame.
    gameObject().setActive(false);
    world().destroy(&gameObject());
    return;
  }
  world().instances().publish(this);
  world().keepAcrossLoads(&gameObject());
}

void BgSoundController::onDestroy() { world().instances().forget(this); }

const ef::FieldTable* BgSoundController::fields() const {
  // The class-level keeper, as this keeper's world sees it.
  static const ef::FieldTable table = ef::FieldTable::of<BgSoundController>().add(
      "instance", [](const BgSoundController& b) { return b.world().instances().get<BgSoundController>(); });
  return &table;
}
