#pragma once
// Meshes: the generated primitives every renderer and mesh collider of the game is made of.
// All are centred on the origin of their object.
//
//   Box       1 x 1 x 1
//   Sphere    diameter 1
//   Cylinder  diameter 1, height 1 (axis y)
//   Capsule   diameter 1, height 2 (axis y)
//   Plane     1 x 1 in x and z, facing +y
//   Quad      1 x 1 in x and y, facing -z (toward a camera looking along +z)
//             (on both, texture u runs along +x; v along +z on the plane, +y on the quad)
//   Cone      base diameter 1 at y = -0.5, tip at y = +0.5
//
//   const Mesh& m = primitiveMesh(Primitive::Box);   shared, built once
//   m.boundsMin / m.boundsMax                       local bounding box

#include <cstdint>
#include <vector>

#include "engine/math/math.hpp"

namespace ef {

enum class Primitive { Box, Sphere, Cylinder, Capsule, Plane, Quad, Cone };

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  // Triangles; (b - a) x (c - a) points outward, which is clockwise seen from outside in our
  // left-handed frame.
  std::vector<uint32_t> indices;
  Vec3 boundsMin{0};
  Vec3 boundsMax{0};

  void computeBounds();
  size_t triangleCount() const { return indices.size() / 3; }
};

const Mesh& primitiveMesh(Primitive p);
const char* primitiveName(Primitive p);

}  // namespace ef
