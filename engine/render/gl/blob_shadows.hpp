#pragma once
// Blob shadows: a soft dark ellipse on the ground under each small object, instead of real
// shadow maps (cheap enough for a software driver, and what a casual low-poly look wants).
//
// Which objects: renderers with castShadows and an opaque material, grouped upward through
// their parents for as long as the group stays small (at most kMaxSpan metres across), so a
// character made of parts throws one shadow and a room throws none. An object that moves by
// itself (ground.movesAlone) always starts a group of its own. Flat primitives (planes, quads)
// throw none.
// Where: straight down from the group's lowest point, onto the surface ground.below finds, or
// onto y = 0 when there is no query or it finds nothing. The shadow fades and spreads with the
// height above the ground.
//
//   gatherBlobShadows(world, renderers, ground, out)

#include <vector>

#include "engine/math/math.hpp"
#include "engine/render/ground_query.hpp"

namespace ef {
class World;
class Renderer;
}  // namespace ef

namespace ef::gl {

struct BlobShadow {
  Vec3 center{0};  // on the ground, lifted a little
  Vec3 normal{0, 1, 0};
  Vec2 halfSize{0.5f};  // along the ground's x and z
  float darkness = 0.5f;
};

inline constexpr float kMaxSpan = 3.0f;

void gatherBlobShadows(World& world, const std::vector<Renderer*>& renderers, const GroundQuery& ground,
                       std::vector<BlobShadow>& out);

}  // namespace ef::gl
