// The generated primitives: sizes, outward normals, one winding rule, texture directions.
#include <gtest/gtest.h>

#include "engine/geometry/mesh.hpp"

using namespace ef;

TEST(Mesh, PrimitivesHaveTheirSizesOutwardNormalsAndOneWinding) {
  struct Case {
    Primitive p;
    Vec3 size;
  };
  // The capsule is 2 high, while the plane has no extent in y and the quad none in z.
  const Case cases[] = {{Primitive::Box, {1, 1, 1}},      {Primitive::Sphere, {1, 1, 1}},
                        {Primitive::Cylinder, {1, 1, 1}}, {Primitive::Capsule, {1, 2, 1}},
                        {Primitive::Plane, {1, 0, 1}},    {Primitive::Quad, {1, 1, 0}},
                        {Primitive::Cone, {1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(primitiveName(c.p));
    const Mesh& m = primitiveMesh(c.p);
    ASSERT_EQ(m.positions.size(), m.normals.size());
    ASSERT_EQ(m.positions.size(), m.uvs.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    EXPECT_TRUE(nearlyEqual(m.boundsMax - m.boundsMin, c.size, 1e-3f));
    // Being centred on the origin is what lets the loop below judge "outward" from the positions
    // alone.
    EXPECT_TRUE(nearlyEqual((m.boundsMax + m.boundsMin) * 0.5f, {0, 0, 0}, 1e-3f));
    int bad = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], cc = m.positions[m.indices[i + 2]];
      // The sum is not normalised because only the sign of its dot products matters.
      Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
      // The order of the corners decides which way this cross product points; it must agree with
      // the stored normals, or the triangle is wound the wrong way.
      Vec3 face = glm::cross(b - a, cc - a);
      // The length is twice the triangle's area, and a triangle with almost none has no usable
      // direction.
      if (glm::length(face) < 1e-7f) continue;  // the poles of round shapes
      if (glm::dot(face, n) <= 0) ++bad;
      // Normals of closed shapes point away from the centre.
      if (c.p != Primitive::Plane && c.p != Primitive::Quad && glm::dot(n, a + b + cc) < -1e-4f) ++bad;
    }
    EXPECT_EQ(bad, 0);
  }
}

TEST(Mesh, TextureRunsAlongXOnPlaneAndQuad) {
  for (Primitive p : {Primitive::Plane, Primitive::Quad}) {
    SCOPED_TRACE(primitiveName(p));
    const Mesh& m = primitiveMesh(p);
    for (size_t i = 0; i < m.positions.size(); ++i) {
      const Vec3& pos = m.positions[i];
      // Positions run from -0.5 to 0.5, so adding 0.5 gives texture coordinates from 0 to 1.
      EXPECT_FLOAT_EQ(m.uvs[i].x, pos.x + 0.5f);
      // The plane lies in x and z and the quad in x and y, so the second coordinate follows a
      // different axis in each.
      EXPECT_FLOAT_EQ(m.uvs[i].y, (p == Primitive::Plane ? pos.z : pos.y) + 0.5f);
    }
  }
}
