#pragma once
// GroundQuery: what the drawing code's blob shadows ask about the world below an object,
// answered by the front end (from its physics); the drawing code itself knows no physics.
//
//   q.below(world, from, maxDrop)   the first solid surface straight below `from`, at most
//                                   maxDrop metres down: its point and normal; nothing when none
//   q.movesAlone(obj)               obj moves by itself (a body of its own), so it throws its own
//                                   shadow instead of joining its parent's
//
// Either may be empty: with no `below` every shadow lands on y = 0, with no `movesAlone` objects
// group with their parents as far as size allows.

#include <functional>
#include <optional>

#include "engine/math/math.hpp"

namespace ef {

class GameObject;
class World;

struct GroundHit {
  Vec3 point{0};
  Vec3 normal{0, 1, 0};
};

struct GroundQuery {
  std::function<std::optional<GroundHit>(World& world, const Vec3& from, float maxDrop)> below;
  std::function<bool(const GameObject& obj)> movesAlone;
};

}  // namespace ef
