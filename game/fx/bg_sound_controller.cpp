#include "game/fx/bg_sound_controller.hpp"

ef::Ref<BgSoundController> BgSoundController::instance;

void BgSoundController::wake() {
  BgSoundController* live = instance.get();
  if (live && live != this) {
    world().destroy(&gameObject());
    return;
  }
  instance = this;
  world().keepAcrossLoads(&gameObject());
}
