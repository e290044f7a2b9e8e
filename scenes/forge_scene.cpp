#include "scenes/forge_scene.hpp"

#include "game/play/level_setup.hpp"
#include "scenes/kit.hpp"

namespace scenes {

void buildForge(ef::World& w, const PlayHud& hud, const PlayerRig& rig, Game_Controller& gc) {
  auto floor = mat::lit("Floor", Palette::stone, "stone");
  prop::box(w, "Floor", nullptr, {0, -0.05f, 2}, {14, 0.1f, 16}, floor);
  (void)hud;
  (void)rig;
  (void)gc;
}

}  // namespace scenes
