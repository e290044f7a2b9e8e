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

// The smithy's layout that more than one builder needs.
// The mould display (its centre on the floor), and the zone before it where its view holds.
inline constexpr ef::Vec3 kDisplayAt{-2.4f, 0, 0.35f};
inline constexpr ef::Vec3 kDisplayZone{-2.2f, 0, 1.8f};
inline constexpr float kDisplayZoneRadius = 2.2f;
// The character's start: at the display's right-hand end, in its view, facing the furnace.
inline constexpr ef::Vec3 kSmithyStart{-0.3f, 0, 2.1f};
inline constexpr float kSmithyStartYaw = 182;
// The face before the furnace that the forward probe looks for, and the point the arrow leads to.
inline constexpr float kForgeFrontZ = -2.25f;
inline constexpr ef::Vec3 kForgeSpot{0, 0, -1.6f};
// Back from a forge run: where the character stands by the new sword's rack place (facing it),
// clear of the view the rack's spot view takes of that place.
ef::Vec3 rackReturnSpot(int slot);
float rackReturnYaw(int slot);
}  // namespace scenes
