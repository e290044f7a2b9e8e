#include "game/fx/bg_sound_controller.hpp"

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
