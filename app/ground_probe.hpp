#pragma once
// The blob shadows' ground, answered from the world's physics for every renderer the front ends
// make (the window, the page, headless screenshots, benches and window tests).
//
//   renderer.setGroundQuery(app::physicsGround())
//     below: a ray cast straight down that ignores triggers; nothing in a world without physics
//     movesAlone: the object has a rigid body of its own

#include "engine/render/ground_query.hpp"

namespace app {

[[nodiscard]] ef::GroundQuery physicsGround();

}  // namespace app
