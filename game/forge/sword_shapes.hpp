#pragma once
// Meshes beyond the generated primitives: flat outlines given a thickness, solids turned about
// an axis, and the five swords of the moulds, all in one table so that the mould display, the
// station, the rack and the pictures show the same swords.
//
//   shape::Builder b;  b.slab(outline, y0, y1);  b.lathe(profile, sides);  b.done()  -> MeshPtr
//   shape::swordShape(mould)            the sword of mould 1..5 (its name, sizes and colours)
//   shape::bladeOutline(s, tipFraction) the blade's outline, guard at z = 0, point toward +z
//   shape::bladeMesh(s, thickness)      the blade alone, made solid
//   shape::swordSilhouette(s, t)        the whole sword as one flat piece (a mould's hollow)

#include <memory>
#include <vector>

#include "engine/geometry/mesh.hpp"
#include "engine/render/color.hpp"

namespace game::shape {

using MeshPtr = std::shared_ptr<const ef::Mesh>;

class Builder {
 public:
  // A convex outline in the x z plane (points in order around it) made solid from y0 to y1.
  Builder& slab(const std::vector<ef::Vec2>& outline, float y0, float y1);
  // A solid turned about y from a profile of (radius, height) points: start on the axis at the
  // bottom, go out and up the outside, and (for a vessel) back down the inside to the axis.
  Builder& lathe(const std::vector<ef::Vec2>& profile, int sides);
  MeshPtr done();

 private:
  void tri(ef::Vec3 a, ef::Vec3 b, ef::Vec3 c, ef::Vec3 na, ef::Vec3 nb, ef::Vec3 nc);
  ef::Mesh mesh_;
};

// The sword of a mould, lying flat: the blade runs toward +z from the guard at z = 0, the grip
// toward -z. Sizes in metres at full size.
struct SwordShape {
  const char* name;
  float blade;       // length of the blade, point included
  float width;       // of the blade at the guard
  float guard;       // width of the cross-guard
  float guardDepth;  // its size along the sword
  float grip;        // length of the grip
  float pommel;      // diameter of the pommel
  ef::Color guardColor;
  ef::Color gripColor;
  [[nodiscard]] float length() const { return blade + guardDepth + grip + pommel; }
};

// Mould 1 to 5: "Jian", "Excalibur", "Long Sword", "Claymore", "Short Sword" (any other number:
// the last).
const SwordShape& swordShape(int mould);

// The blade's outline, `tipFraction` of its length tapering to the point.
std::vector<ef::Vec2> bladeOutline(const SwordShape& s, float tipFraction = 0.18f);
MeshPtr bladeMesh(const SwordShape& s, float thickness);
MeshPtr swordSilhouette(const SwordShape& s, float thickness);

}  // namespace game::shape
