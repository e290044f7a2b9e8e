/*
 * Builds the vertex and index lists of the basic shapes in code and keeps one finished mesh per
 * shape. primitiveMesh calls build on the first request; build picks a generator, makes the
 * winding agree with the normals and then computes the bounds. The generators append to the mesh
 * through addQuad and addTri, or write rings of vertices directly. Normals decide which way a
 * triangle faces, so they must be right before the winding is settled.
 */
#include "engine/geometry/mesh.hpp"

#include <array>
#include <cmath>

namespace ef {

// A mesh without vertices gets a zero-size box at the origin. The result is not kept up to date,
// so call this again after changing positions.
void Mesh::computeBounds() {
  if (positions.empty()) {
    boundsMin = boundsMax = Vec3(0);
    return;
  }
  boundsMin = boundsMax = positions[0];
  for (const Vec3& p : positions) {
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
  }
}

namespace {

// One winding rule for every triangle: (b - a) x (c - a), computed with the usual formula,
// points along the outward normal. In our left-handed frame that reads clockwise when seen
// from outside; the drawing code culls accordingly.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  // Indices are absolute within the mesh, so the base must be read before the new corners are
  // appended.
  uint32_t base = uint32_t(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Orders a triangle so that its winding agrees with the outward normal.
void addTri(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc, Vec2 ua, Vec2 ub, Vec2 uc) {
  // Only the sign of the product matters, so the sum of the normals need not be normalized.
  // Normals and uvs are swapped along with the corners to stay with their positions.
  Vec3 avg = na + nb + nc;
  if (glm::dot(glm::cross(b - a, c - a), avg) < 0) {
    std::swap(b, c);
    std::swap(nb, nc);
    std::swap(ub, uc);
  }
  uint32_t base = uint32_t(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c});
  m.normals.insert(m.normals.end(), {na, nb, nc});
  m.uvs.insert(m.uvs.end(), {ua, ub, uc});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Unlike addTri this swaps indices, not vertices, so corners shared between triangles stay intact.
// A triangle with zero area gives a product of 0 and keeps its order.
void fixQuadWinding(Mesh& m) {
  // Make every triangle agree with its vertex normals.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
    if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

// Each face has its own four corners, 24 vertices in all, because a corner shared by three faces
// could not carry three flat normals.
Mesh makeBox() {
  Mesh m;
  const float h = 0.5f;
  addQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  addQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  addQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
  addQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  addQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
  addQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  return m;
}

// A latitude/longitude sphere (or the caps of a capsule, stretched by `midHalf` along y).
Mesh makeRound(int slices, int stacks, float radius, float midHalf) {
  Mesh m;
  int half = stacks / 2;
  auto ring = [&](int i) {
    float phi = kPi * float(i) / float(stacks) - kPi / 2;  // -90 .. 90 degrees
    return phi;
  };
  for (int i = 0; i <= stacks; ++i) {
    float phi = ring(i);
    // With radius 0.5 and midHalf 0.5 the lower cap runs from y = -1 to -0.5 and the upper one
    // from 0.5 to 1. For a capsule, stacks must be even, so that ring stacks / 2 lies exactly on
    // the equator.
    float y = std::sin(phi) * radius + (i <= half ? -midHalf : midHalf);
    float r = std::cos(phi) * radius;
    // The last column repeats the first one's position with u = 1, so the texture closes without
    // running backwards across the seam.
    for (int j = 0; j <= slices; ++j) {
      float theta = 2 * kPi * float(j) / float(slices);
      Vec3 n(std::cos(theta) * std::cos(phi), std::sin(phi), std::sin(theta) * std::cos(phi));
      m.positions.push_back({std::cos(theta) * r, y, std::sin(theta) * r});
      m.normals.push_back(n);
      m.uvs.push_back({float(j) / float(slices), float(i) / float(stacks)});
    }
    if (midHalf > 0 && i == half) {
      // Duplicate the equator ring for the capsule's straight middle.
      for (int j = 0; j <= slices; ++j) {
        float theta = 2 * kPi * float(j) / float(slices);
        Vec3 n(std::cos(theta), 0, std::sin(theta));
        m.positions.push_back({std::cos(theta) * radius, midHalf, std::sin(theta) * radius});
        m.normals.push_back(n);
        m.uvs.push_back({float(j) / float(slices), 0.5f});
      }
    }
  }
  // The extra ring of a capsule adds one row of quads, the straight wall: 10 stacks give 11 rows.
  int rows = stacks + (midHalf > 0 ? 1 : 0);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < slices; ++j) {
      // Each ring holds slices + 1 vertices. With 16 slices, i = 1 and j = 0 give a = 17, b = 18,
      // c = 34 and d = 35.
      uint32_t a = uint32_t(i * (slices + 1) + j), b = a + 1, c = a + uint32_t(slices + 1), d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  fixQuadWinding(m);
  return m;
}

Mesh makeCylinder(int slices, bool cone) {
  Mesh m;
  const float r = 0.5f, h = 0.5f;
  for (int j = 0; j < slices; ++j) {
    float t0 = 2 * kPi * float(j) / float(slices), t1 = 2 * kPi * float(j + 1) / float(slices);
    Vec3 b0(std::cos(t0) * r, -h, std::sin(t0) * r), b1(std::cos(t1) * r, -h, std::sin(t1) * r);
    // The cone's side rises 1 over a radius of 0.5, so its normal leans up by 0.5 for each 1
    // outward.
    Vec3 n0(std::cos(t0), cone ? 0.5f : 0.0f, std::sin(t0)), n1(std::cos(t1), cone ? 0.5f : 0.0f, std::sin(t1));
    n0 = glm::normalize(n0);
    n1 = glm::normalize(n1);
    if (cone) {
      Vec3 tip(0, h, 0);
      // Each slice has its own tip vertex, whose normal lies midway between those of its two base
      // corners.
      addTri(m, b0, b1, tip, n0, n1, glm::normalize(n0 + n1), {0, 0}, {1, 0}, {0.5f, 1});
    } else {
      Vec3 t0p(b0.x, h, b0.z), t1p(b1.x, h, b1.z);
      addTri(m, b0, b1, t1p, n0, n1, n1, {0, 0}, {1, 0}, {1, 1});
      addTri(m, b0, t1p, t0p, n0, n1, n0, {0, 0}, {1, 1}, {0, 1});
      addTri(m, {0, h, 0}, t0p, t1p, kUp, kUp, kUp, {0.5f, 0.5f}, {0, 0}, {1, 0});
    }
    addTri(m, {0, -h, 0}, b1, b0, -kUp, -kUp, -kUp, {0.5f, 0.5f}, {1, 0}, {0, 0});
  }
  return m;
}

Mesh build(Primitive p) {
  Mesh m;
  switch (p) {
    case Primitive::Box: m = makeBox(); break;
    case Primitive::Sphere: m = makeRound(16, 10, 0.5f, 0); break;
    case Primitive::Capsule: m = makeRound(16, 10, 0.5f, 0.5f); break;
    case Primitive::Cylinder: m = makeCylinder(16, false); break;
    case Primitive::Cone: m = makeCylinder(16, true); break;
    // Corners in uv order (0,0) (1,0) (1,1) (0,1): u runs along +x, v along +z (plane) or +y
    // (quad), so a texture offset in u scrolls sideways. fixQuadWinding sorts out the facing.
    case Primitive::Plane:
      addQuad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, kUp);
      break;
    case Primitive::Quad:
      addQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, -kForward);
      break;
  }
  // The plane and the quad rely on this: the plane's corners 0, 1, 2 give a product along -y
  // against an upward normal, so the triangle becomes 0, 2, 1.
  fixQuadWinding(m);
  m.computeBounds();
  return m;
}

}  // namespace

const Mesh& primitiveMesh(Primitive p) {
  // The enum value is the index, so both arrays must grow when a primitive is added. Their
  // elements never move, which keeps returned references valid.
  static std::array<Mesh, 7> cache;
  static std::array<bool, 7> built{};
  size_t i = size_t(p);
  if (!built[i]) {
    cache[i] = build(p);
    built[i] = true;
  }
  return cache[i];
}

const char* primitiveName(Primitive p) {
  switch (p) {
    case Primitive::Box: return "Box";
    case Primitive::Sphere: return "Sphere";
    case Primitive::Cylinder: return "Cylinder";
    case Primitive::Capsule: return "Capsule";
    case Primitive::Plane: return "Plane";
    case Primitive::Quad: return "Quad";
    case Primitive::Cone: return "Cone";
  }
  return "?";
}

}  // namespace ef
