/*
 * Turns outlines and profiles of points into solid meshes, and holds the table of sword sizes they
 * are cut from. Slabs and turned solids both pass triangle by triangle through tri(), which
 * settles the winding, so the shape code only has to supply normals that point out of the surface.
 * Triangles gather in the builder until done() hands the mesh over.
 */
#include "game/forge/sword_shapes.hpp"

#include <cmath>

namespace game::shape {

using ef::Vec2;
using ef::Vec3;

void Builder::tri(Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc) {
  // The mesh's one winding rule: (b - a) x (c - a) points out of the surface.
  if (glm::dot(glm::cross(b - a, c - a), na + nb + nc) < 0) {
    std::swap(b, c);
    // Each normal stays with its corner; without this swap a turned solid would be shaded with b's
    // and c's normals exchanged.
    std::swap(nb, nc);
  }
  // Read before the positions grow: the index of this triangle's first vertex. Triangles share no
  // vertices, so a slab's edges stay sharp.
  auto base = uint32_t(mesh_.positions.size());
  mesh_.positions.insert(mesh_.positions.end(), {a, b, c});
  mesh_.normals.insert(mesh_.normals.end(), {na, nb, nc});
  mesh_.uvs.insert(mesh_.uvs.end(), {Vec2(a.x, a.z), Vec2(b.x, b.z), Vec2(c.x, c.z)});
  mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
}

// The caps are fans from point 0, which fill the outline only when it is convex; each edge adds a
// wall of two triangles. Fewer than three points add nothing.
Builder& Builder::slab(const std::vector<Vec2>& outline, float y0, float y1) {
  size_t n = outline.size();
  if (n < 3) return *this;
  auto at = [&](size_t i, float y) { return Vec3(outline[i % n].x, y, outline[i % n].y); };
  const Vec3 up(0, 1, 0), down(0, -1, 0);
  for (size_t i = 1; i + 1 < n; ++i) {
    tri(at(0, y1), at(i, y1), at(i + 1, y1), up, up, up);
    tri(at(0, y0), at(i, y0), at(i + 1, y0), down, down, down);
  }
  // The centre tells outward from inward whichever way the outline runs.
  Vec2 centre(0);
  for (const Vec2& p : outline) centre += p;
  centre /= float(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = outline[i], b = outline[(i + 1) % n];
    Vec2 d = b - a;
    // A repeated point makes an edge of no length: it gets a zero normal, not a division by zero.
    Vec2 side = glm::length(d) > 1e-6f ? Vec2(d.y, -d.x) / glm::length(d) : Vec2(0);
    if (glm::dot(side, (a + b) * 0.5f - centre) < 0) side = -side;
    Vec3 nn(side.x, 0, side.y);
    tri(at(i, y0), at(i + 1, y0), at(i + 1, y1), nn, nn, nn);
    tri(at(i, y0), at(i + 1, y1), at(i, y1), nn, nn, nn);
  }
  return *this;
}

// Each profile segment becomes a ring of `sides` quads. A segment going up, (0, 1), gets the
// normal (1, 0), away from the axis; one coming down inside a vessel, (0, -1), gets (-1, 0),
// toward it.
Builder& Builder::lathe(const std::vector<Vec2>& profile, int sides) {
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    Vec2 p = profile[k], q = profile[k + 1];
    Vec2 d = q - p;
    if (glm::length(d) < 1e-6f) continue;
    // Outward in the profile's plane, for a profile traced as the header says.
    Vec2 n = glm::normalize(Vec2(d.y, -d.x));
    for (int i = 0; i < sides; ++i) {
      float a0 = ef::kPi * 2 * float(i) / float(sides), a1 = ef::kPi * 2 * float(i + 1) / float(sides);
      auto pt = [](Vec2 rp, float a) { return Vec3(rp.x * std::cos(a), rp.y, rp.x * std::sin(a)); };
      auto nm = [&](float a) { return Vec3(n.x * std::cos(a), n.y, n.x * std::sin(a)); };
      Vec3 p0 = pt(p, a0), p1 = pt(p, a1), q0 = pt(q, a0), q1 = pt(q, a1);
      // On the axis p0 and p1 are the same point (likewise q0 and q1), so that half of the quad is
      // skipped.
      if (p.x > 1e-6f) tri(p0, p1, q1, nm(a0), nm(a1), nm(a1));
      if (q.x > 1e-6f) tri(p0, q1, q0, nm(a0), nm(a1), nm(a0));
    }
  }
  return *this;
}

MeshPtr Builder::done() {
  auto m = std::make_shared<ef::Mesh>(std::move(mesh_));
  m->computeBounds();
  // Leaves the builder empty, ready for another mesh.
  mesh_ = ef::Mesh{};
  return m;
}

const SwordShape& swordShape(int mould) {
  // Jian: slim and straight; Excalibur: broad with a gold guard; Long Sword: long and plain;
  // Claymore: the longest, with a wide guard; Short Sword: short and broad.
  static const SwordShape kShapes[5] = {
      {"Jian", 0.66f, 0.075f, 0.2f, 0.035f, 0.15f, 0.05f, ef::Color::hex(0x4f9a5e), ef::Color::hex(0x2e3b2a)},
      {"Excalibur", 0.78f, 0.11f, 0.3f, 0.045f, 0.16f, 0.065f, ef::Color::hex(0xf2b632), ef::Color::hex(0x3a4a8a)},
      {"Long Sword", 0.86f, 0.085f, 0.26f, 0.04f, 0.18f, 0.055f, ef::Color::hex(0xa7b0ba), ef::Color::hex(0x5a3220)},
      {"Claymore", 0.98f, 0.12f, 0.36f, 0.05f, 0.22f, 0.07f, ef::Color::hex(0x8a6a48), ef::Color::hex(0x3b2a1a)},
      {"Short Sword", 0.5f, 0.1f, 0.22f, 0.04f, 0.13f, 0.055f, ef::Color::hex(0xc0463a), ef::Color::hex(0x4a2e1a)},
  };
  if (mould < 1 || mould > 5) return kShapes[4];
  return kShapes[mould - 1];
}

std::vector<Vec2> bladeOutline(const SwordShape& s, float tipFraction) {
  // For the Jian at the default tip fraction: w = 0.0375, shoulder = 0.66 * 0.82 = 0.5412,
  // half-width there 0.0319.
  float w = s.width * 0.5f, shoulder = s.blade * (1 - tipFraction);
  // Tapering a little along its length, then to the point.
  return {{-w, 0}, {w, 0}, {w * 0.85f, shoulder}, {0, s.blade}, {-w * 0.85f, shoulder}};
}

MeshPtr bladeMesh(const SwordShape& s, float thickness) {
  return Builder().slab(bladeOutline(s), -thickness * 0.5f, thickness * 0.5f).done();
}

MeshPtr swordSilhouette(const SwordShape& s, float thickness) {
  float h = thickness * 0.5f;
  float g = s.guard * 0.5f, gd = s.guardDepth;
  float gw = s.width * 0.22f + 0.012f;  // half the grip's width
  // The pommel's centre lies 0.8 of its radius past the grip's end, so the two overlap: for the
  // Jian the grip ends at z = -0.185, the centre is at -0.205 and the radius is 0.025.
  float p = s.pommel * 0.5f, pz = -(gd + s.grip + p * 0.8f);
  Builder b;
  // The whole sword is not convex, so it is made of four convex slabs of one thickness.
  b.slab(bladeOutline(s), -h, h);
  b.slab({{-g, -gd}, {g, -gd}, {g, 0}, {-g, 0}}, -h, h);
  b.slab({{-gw, -gd - s.grip}, {gw, -gd - s.grip}, {gw, -gd}, {-gw, -gd}}, -h, h);
  std::vector<Vec2> round;
  for (int i = 0; i < 10; ++i) {
    float a = ef::kPi * 2 * float(i) / 10;
    round.emplace_back(std::cos(a) * p, pz + std::sin(a) * p);
  }
  b.slab(round, -h, h);
  return b.done();
}

}  // namespace game::shape
