#include "engine/render/renderer.hpp"

#include <array>

#include "engine/core/game_object.hpp"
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
  owned_[0] = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
  slots_ = std::move(list);
  owned_.assign(slots_.size(), false);
}

std::shared_ptr<Material> Renderer::ownSlot(size_t slot) {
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
  for (int i = 0; i < 8; ++i) {
    Vec3 corner((i & 1) ? m.boundsMax.x : m.boundsMin.x, (i & 2) ? m.boundsMax.y : m.boundsMin.y,
                (i & 4) ? m.boundsMax.z : m.boundsMin.z);
    Vec3 w = Vec3(toWorld * Vec4(corner, 1));
    if (i == 0) {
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
    if (glm::length(z) < 1e-6f) z = t.forward() - y * glm::dot(t.forward(), y);
    z = glm::normalize(z);
    Vec3 x = glm::cross(y, z);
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

}  // namespace ef
