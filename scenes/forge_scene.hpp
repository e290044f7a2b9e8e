#pragma once
// The smithy of forge mode: the room, the forge station with its tools, the mould display, the
// sword rack, and their interface.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "scenes/play_hud.hpp"
#include "scenes/player.hpp"

class Game_Controller;

namespace scenes {
void buildForge(ef::World& w, const PlayHud& hud, const PlayerRig& rig, Game_Controller& gc);
// Where the sword of rack place `slot` (1 to 24) stands, in the world.
ef::Vec3 rackPlace(int slot);
}  // namespace scenes
