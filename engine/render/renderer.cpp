/*
 * Manages material slots and builds the geometry that renderers show. slots_ and owned_ run in
 * parallel, and a slot is cloned only when its own copy is asked for. A mesh renderer picks
 * between a custom mesh and a primitive. A skinned one turns its live bones into oriented
 * segments, then joins these into a single blade in world space, rebuilt at each request.
 */
#include "engine/render/renderer.hpp"

#include <array>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_world.hpp"

namespace ef {

// ---------------------------------------------------------------- Renderer

void Renderer::wake() { world().service<RenderWorld>().add(this); }

std::shared_ptr<Material> Renderer::sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0]; }

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (slots_.empty()) {
    slots_.push_back(std::move(m));
    owned_.push_back(false);
    return;
  }
  slots_[0] = std::move(m);
  // The new material counts as shared again, so the next material() call clones it.
  owned_[0] = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
  slots_ = std::move(list);
  owned_.assign(slots_.size(), false);
}

std::shared_ptr<Material> Renderer::ownSlot(size_t slot) {
  // An owned flag on an empty slot is not enough; a null slot falls through and gets a default
  // material.
  if (owned_[slot] && slots_[slot]) return slots_[slot];
  slots_[slot] = slots_[slot] ? slots_[slot]->clone() : Material::create("Default (Instance)");
  owned_[slot] = true;
  return slots_[slot];
}

std::shared_ptr<Material> Renderer::material() {
  if (slots_.empty()) {
    slots_.push_back(nullptr);
    owned_.push_back(false);
  }
  return ownSlot(0);
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  // Unlike material(), this adds no slot, so a renderer without slots returns an empty list.
  for (size_t i = 0; i < slots_.size(); ++i) ownSlot(i);
  return slots_;
}

// ---------------------------------------------------------------- MeshRenderer

MeshRenderer::MeshRenderer(Primitive p, std::shared_ptr<Material> m) : primitive_(p) {
  if (m) setSharedMaterial(std::move(m));
}

void MeshRenderer::setPrimitive(Primitive p) {
  primitive_ = p;
  custom_.reset();
}

// A null mesh brings the primitive back.
void MeshRenderer::setMesh(std::shared_ptr<const Mesh> mesh) { custom_ = std::move(mesh); }

const Mesh& MeshRenderer::mesh() const { return custom_ ? *custom_ : primitiveMesh(primitive_); }

std::optional<Primitive> MeshRenderer::primitive() const {
  if (custom_) return std::nullopt;
  return primitive_;
}

Bounds MeshRenderer::worldBounds() const {
  const Mesh& m = mesh();
  Mat4 toWorld = transform().localToWorldMatrix();
  Bounds b;
  // Bits 0, 1 and 2 of i choose max or min on x, y and z, so 5 is max x, min y, max z. Eight
  // corners are needed because rotation can make any of them extreme: a unit cube turned 45
  // degrees is about 1.41 wide.
  for (int i = 0; i < 8; ++i) {
    Vec3 corner((i & 1) ? m.boundsMax.x : m.boundsMin.x, (i & 2) ? m.boundsMax.y : m.boundsMin.y,
                (i & 4) ? m.boundsMax.z : m.boundsMin.z);
    Vec3 w = Vec3(toWorld * Vec4(corner, 1));
    if (i == 0) {
      // The first corner seeds the box; starting from the default zeros would stretch it to the
      // world origin.
      b.min = b.max = w;
    } else {
      b.min = glm::min(b.min, w);
      b.max = glm::max(b.max, w);
    }
  }
  return b;
}

// ---------------------------------------------------------------- SkinnedMeshRenderer

std::vector<SkinnedMeshRenderer::Segment> SkinnedMeshRenderer::segments() const {
  // Missing bones are dropped before pairing, so if B of A, B, C is gone, one segment runs
  // straight from A to C.
  std::vector<const GameObject*> live;
  for (const auto& b : bones)
    if (const GameObject* g = b.get()) live.push_back(g);
  std::vector<Segment> out;
  out.reserve(live.size());
  for (size_t i = 0; i < live.size(); ++i) {
    const Transform& t = live[i]->transform();
    Segment s;
    s.start = t.position();
    s.end = i + 1 < live.size() ? live[i + 1]->transform().position() : s.start + t.up() * tipLength;
    Vec3 along = s.end - s.start;
    float length = glm::length(along);
    Vec3 y = length > 1e-6f ? along / length : t.up();
    // Keep the blade's flat side where the bone's own right axis points.
    Vec3 xRef = t.right();
    Vec3 z = glm::cross(xRef, y);
    // When the bone's right axis lies along the segment the cross product vanishes, so the forward
    // axis, made perpendicular to y, takes over.
    if (glm::length(z) < 1e-6f) z = t.forward() - y * glm::dot(t.forward(), y);
    z = glm::normalize(z);
    Vec3 x = glm::cross(y, z);
    // The columns carry the scale: y spans the full length and the origin sits midway, so the
    // box's ends at -0.5 and 0.5 land on start and end.
    Mat4 m(1);
    m[0] = Vec4(x * width, 0);
    m[1] = Vec4(y * length, 0);
    m[2] = Vec4(z * thickness, 0);
    m[3] = Vec4((s.start + s.end) * 0.5f, 1);
    s.matrix = m;
    out.push_back(s);
  }
  return out;
}

const Mesh& SkinnedMeshRenderer::bakedMesh() const {
  // The result lives in a member that the next call overwrites, so callers must finish with it or
  // copy it first.
  baked_.positions.clear();
  baked_.normals.clear();
  baked_.uvs.clear();
  baked_.indices.clear();
  std::vector<Segment> segs = segments();
  if (segs.empty()) return baked_;

  // A cross-section at every joint: its centre, its axes across (x) and through (z) the blade,
  // and its half width. Between two segments the section turns half way, and widens so that
  // the edges keep their width on both sides of the bend.
  struct Section {
    Vec3 c, x, z;
    float halfW, halfT;
  };
  auto axis = [](const Segment& s, int col) { return glm::normalize(Vec3(s.matrix[col])); };
  std::vector<Section> sections;
  size_t n = segs.size();
  // n segments have n + 1 sections; at both ends before and after are the same segment.
  for (size_t i = 0; i <= n; ++i) {
    const Segment& before = segs[i == 0 ? 0 : i - 1];
    const Segment& after = segs[i == n ? n - 1 : i];
    Vec3 y0 = axis(before, 1), y1 = axis(after, 1);
    // Segments that fold straight back cancel in the sum, so the later direction is used.
    Vec3 y = glm::length(y0 + y1) > 1e-4f ? glm::normalize(y0 + y1) : y1;
    Vec3 x = axis(before, 0) + axis(after, 0);
    x -= y * glm::dot(x, y);
    x = glm::length(x) > 1e-6f ? glm::normalize(x) : axis(after, 0);
    Vec3 z = glm::cross(x, y);
    // This is the cosine of half the bend. At a 90 degree bend it is about 0.71, so a half width
    // of 0.05 grows to about 0.071. The floor of 0.2 limits the widening to five times.
    float mitre = std::max(0.2f, glm::dot(y, y1));
    Section s;
    s.c = i < n ? segs[i].start : segs[n - 1].end;
    s.x = x;
    s.z = z;
    s.halfW = i == n ? 0.0f : width * 0.5f / mitre;
    s.halfT = thickness * 0.5f;
    sections.push_back(s);
  }

  auto quad = [this](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
    Vec3 nrm = glm::cross(b - a, c - a);
    // If a, b and c lie on one line, the other triangle supplies the normal.
    if (glm::length(nrm) < 1e-12f) nrm = glm::cross(c - a, d - a);
    if (glm::dot(nrm, outward) < 0) {
      // Swapping b and d reverses the winding, so the face and its normal both point outward.
      std::swap(b, d);
      nrm = -nrm;
    }
    nrm = glm::length(nrm) > 1e-12f ? glm::normalize(nrm) : outward;
    // Taken before the insert, as the index of this quad's first vertex. Quads share no vertices,
    // which keeps their normals flat.
    auto base = uint32_t(baked_.positions.size());
    baked_.positions.insert(baked_.positions.end(), {a, b, c, d});
    baked_.normals.insert(baked_.normals.end(), {nrm, nrm, nrm, nrm});
    baked_.uvs.insert(baked_.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    baked_.indices.insert(baked_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  auto corner = [](const Section& s, float sx, float sz) { return s.c + s.x * (sx * s.halfW) + s.z * (sz * s.halfT); };
  for (size_t i = 0; i < n; ++i) {
    const Section& a = sections[i];
    const Section& b = sections[i + 1];
    Vec3 mid = (a.c + b.c) * 0.5f;
    const float sides[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};  // around the section
    for (int k = 0; k < 4; ++k) {
      const float* p = sides[k];
      const float* q = sides[(k + 1) % 4];
      Vec3 a0 = corner(a, p[0], p[1]), a1 = corner(a, q[0], q[1]);
      Vec3 b0 = corner(b, p[0], p[1]), b1 = corner(b, q[0], q[1]);
      quad(a0, a1, b1, b0, (a0 + a1 + b0 + b1) * 0.25f - mid);
    }
  }
  const Section& root = sections.front();
  // Closes the root. The tip has no width and needs no cap, so two segments give 9 quads: 36
  // vertices and 54 indices.
  quad(corner(root, 1, 1), corner(root, -1, 1), corner(root, -1, -1), corner(root, 1, -1), -axis(segs[0], 1));
  baked_.computeBounds();
  return baked_;
}

}  // namespace ef
