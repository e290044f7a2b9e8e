#pragma once
// The player's character and the camera that follows it, placed at a pose.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace scenes {
struct PlayerRig {
  ef::GameObject* player = nullptr;  // pivot at its feet
  ef::GameObject* camera = nullptr;  // the main camera
};
PlayerRig buildPlayer(ef::World& w, const ef::Vec3& position, const ef::Vec3& euler);
}  // namespace scenes
