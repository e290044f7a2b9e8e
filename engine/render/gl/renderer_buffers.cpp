// Meshes on the GPU, the shared quad indices, instance streams and the draw call itself.
#include "engine/render/gl/renderer_impl.hpp"
#include "engine/render/renderer.hpp"

namespace ef::gl {

namespace {

// The caller passes in the hash so far, so several buffers can be chained into one value. Zero
// bytes return it unchanged.
uint64_t fnv(const void* data, size_t bytes, uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t meshHash(const Mesh& m) {
  uint64_t h = 1469598103934665603ull;
  h = fnv(m.positions.data(), m.positions.size() * sizeof(Vec3), h);
  h = fnv(m.normals.data(), m.normals.size() * sizeof(Vec3), h);
  h = fnv(m.indices.data(), m.indices.size() * sizeof(uint32_t), h);
  return h;
}

}  // namespace

namespace {

// A vertex array over the mesh's vertices and indices, its instance stream not yet pointed.
GLuint meshVao(const GpuMesh& g) {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glEnableVertexAttribArray(0);
  // A vertex is eight floats, 32 bytes: position at byte 0, normal at 12, texture coordinates at
  // 24. This must match the order in which makeMesh writes them. Each pointer call also records
  // the buffer bound at that moment, so the vertex buffer is bound first.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), offsetPtr(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), offsetPtr(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), offsetPtr(6 * sizeof(float)));
  // The element buffer binding is stored in the vertex array, so it has to be made while vao is
  // still bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  for (int i = 0; i < kInstanceVec4s; ++i) {
    glEnableVertexAttribArray(GLuint(3 + i));
    // A divisor of 1 steps these attributes once per instance instead of once per vertex.
    // pointInstances supplies their addresses later.
    glVertexAttribDivisor(GLuint(3 + i), 1);
  }
  glBindVertexArray(0);
  return vao;
}

}  // namespace

GpuMesh GlRenderer::Impl::makeMesh(const Mesh& m) {
  GpuMesh g;
  std::vector<float> verts;
  verts.reserve(m.positions.size() * 8);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    Vec3 p = m.positions[i];
    // Short normal or uv arrays are filled out with an up normal and zero coordinates, so the
    // vertices keep their fixed stride.
    Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  std::vector<uint32_t> idx;
  idx.reserve(m.indices.size());
  for (uint32_t i : m.indices)
    if (i < m.positions.size()) idx.push_back(i);
  // Only whole triangles are kept: 8 surviving indices become 6.
  idx.resize(idx.size() - idx.size() % 3);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
  g.vao = meshVao(g);
  // meshVao leaves no vertex array bound, and the index upload reaches g.ebo only through the one
  // that holds it.
  glBindVertexArray(g.vao);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  g.slots.push_back({g.vao});
  g.indexCount = GLsizei(idx.size());
  return g;
}

// g.vao is also the first slot's, so the loop deletes it too. The reset to a blank GpuMesh zeroes
// vao, which customMesh reads as not uploaded.
void GlRenderer::Impl::freeMesh(GpuMesh& g) {
  for (const GpuMesh::Slot& s : g.slots) glDeleteVertexArrays(1, &s.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  g = GpuMesh{};
}

// Each call in a pass takes the mesh's next slot, a vertex array that remembers its instance
// stream. A mesh drawn from instances 0 and 40 uses two slots, and a later pass with the same
// buffer and offsets sets no pointers again.
void GlRenderer::Impl::bindInstanced(GpuMesh& g, GLuint buffer, size_t first) {
  if (g.slotsPass != meshPass) {
    g.slotsPass = meshPass;
    g.slotsUsed = 0;
  }
  if (g.slotsUsed == g.slots.size()) g.slots.push_back({meshVao(g)});
  GpuMesh::Slot& s = g.slots[g.slotsUsed++];
  // Bound before the early return because the caller draws with it, and before pointInstances
  // because that writes into the bound vertex array.
  glBindVertexArray(s.vao);
  if (s.buffer == buffer && s.first == first) return;
  pointInstances(buffer, first);
  s.buffer = buffer;
  s.first = first;
}

GpuMesh* GlRenderer::Impl::meshFor(const MeshRenderer& r) {
  if (auto p = r.primitive()) return &primitives[int(*p)];
  return customMesh(r.mesh());
}

GpuMesh* GlRenderer::Impl::customMesh(const Mesh& m) {
  // Callers must accept null; gather's add skips such a mesh.
  if (m.indices.empty()) return nullptr;
  // Custom meshes are keyed by address and checked by content, so a new mesh that happens to
  // reuse a freed one's address is uploaded afresh.
  uint64_t h = meshHash(m);
  GpuMesh& g = custom[&m];
  if (g.vao && g.hash != h) freeMesh(g);
  if (!g.vao) {
    g = makeMesh(m);
    // Set after the assignment, which replaces the whole record.
    g.hash = h;
  }
  g.lastFrame = frame;
  return &g;
}

void GlRenderer::Impl::ensureQuadIndices(size_t quads) {
  if (quads <= quadCapacity) return;
  // Doubling keeps rebuilds rare: from an empty buffer, 3000 quads give 1024, 2048, then 4096.
  size_t cap = std::max<size_t>(quadCapacity * 2, 1024);
  while (cap < quads) cap *= 2;
  std::vector<uint32_t> idx(cap * 6);
  for (size_t q = 0; q < cap; ++q) {
    // Quad 2 starts at vertex 8 and becomes triangles 8, 9, 10 and 8, 10, 11.
    uint32_t b = uint32_t(q * 4);
    uint32_t* o = &idx[q * 6];
    o[0] = b;
    o[1] = b + 1;
    o[2] = b + 2;
    o[3] = b;
    o[4] = b + 2;
    o[5] = b + 3;
  }
  // The element buffer is bound through a VAO so the binding does not disturb another's.
  glBindVertexArray(emptyVao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  quadCapacity = cap;
}

const std::array<Vec2, kOctagonCorners>& octagon() {
  static const std::array<Vec2, kOctagonCorners> corners = [] {
    std::array<Vec2, kOctagonCorners> c{};
    float out = 1.0f / std::cos(kPi / 8.0f);  // the corners' distance: each side touches the circle
    for (int i = 0; i < kOctagonCorners; ++i) {
      // Corners sit at 22.5 degrees plus multiples of 45, so the first lands at about (1, 0.414)
      // and the sides face the axes.
      float a = (2.0f * float(i) + 1.0f) * kPi / 8.0f;
      c[size_t(i)] = Vec2(std::cos(a), std::sin(a)) * out;
    }
    return c;
  }();
  return corners;
}

void GlRenderer::Impl::ensureOctagonIndices(size_t octagons) {
  if (octagons <= octagonCapacity) return;
  size_t cap = std::max<size_t>(octagonCapacity * 2, 256);
  while (cap < octagons) cap *= 2;
  std::vector<uint32_t> idx;
  idx.reserve(cap * kOctagonIndices);
  for (size_t o = 0; o < cap; ++o) {
    uint32_t b = uint32_t(o * kOctagonCorners);
    // A fan around the first corner: b, b+1, b+2, then b, b+2, b+3, and so on.
    for (uint32_t k = 1; k + 1 < uint32_t(kOctagonCorners); ++k) idx.insert(idx.end(), {b, b + k, b + k + 1});
  }
  glBindVertexArray(emptyVao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, octagonEbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  octagonCapacity = cap;
}

// Changes the bound vertex array. The starting instance is built into the addresses, so first
// counts instances, not bytes.
void GlRenderer::Impl::pointInstances(GLuint buffer, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (int i = 0; i < kInstanceVec4s; ++i)
    glVertexAttribPointer(GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          offsetPtr(first * sizeof(Instance) + size_t(i) * 4 * sizeof(float)));
}

// A type of 0 means no index buffer, as in drawScaled's single triangle; otherwise indexOffset is
// in bytes. Empty draws return early and are not counted in the statistics.
void GlRenderer::Impl::draw(GLenum mode, GLsizei count, GLenum type, size_t indexOffset, GLsizei instances) {
  if (count <= 0 || instances <= 0) return;
  if (instances == 1 && type == 0)
    glDrawArrays(mode, 0, count);
  else if (type == 0)
    glDrawArraysInstanced(mode, 0, count, instances);
  else
    glDrawElementsInstanced(mode, count, type, offsetPtr(indexOffset), instances);
  ++stats.drawCalls;
}

}  // namespace ef::gl
