/*
 * Reduces the shadow-casting renderers to ground blobs, one per compact object rather than one per
 * part. A first pass adds each caster's world bounds to its own object and to the ancestors the
 * walk reaches; a second pass, which needs those groups complete, picks the object that owns each
 * caster. Each owner's merged bounds are then placed on the ground below, with the blob fading and
 * widening as the object rises.
 */
#include "engine/render/gl/blob_shadows.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"

namespace ef::gl {

namespace {

struct Group {
  Bounds bounds;
  bool any = false;
};

void grow(Group& g, const Bounds& b) {
  if (!g.any) {
    g.bounds = b;
    g.any = true;
    return;
  }
  g.bounds.min = glm::min(g.bounds.min, b.min);
  g.bounds.max = glm::max(g.bounds.max, b.max);
}

// Height is ignored, so a tall, narrow object still counts as small.
bool small(const Bounds& b) {
  Vec3 s = b.size();
  return std::max(s.x, s.z) <= kMaxSpan;
}

bool castsBlob(const Renderer* r, Bounds& out) {
  if (!r->castShadows) return false;
  auto mat = r->sharedMaterial();
  if (mat &&
      (mat->blend() != BlendMode::Opaque || mat->shader() == ShaderKind::Particle || mat->shader() == ShaderKind::Sky))
    return false;
  if (auto* mr = dynamic_cast<const MeshRenderer*>(r)) {
    auto p = mr->primitive();
    if (p && (*p == Primitive::Plane || *p == Primitive::Quad)) return false;
    out = mr->worldBounds();
    return true;
  }
  if (auto* sk = dynamic_cast<const SkinnedMeshRenderer*>(r)) {
    auto segs = sk->segments();
    if (segs.empty()) return false;
    out.min = out.max = segs[0].start;
    for (const auto& s : segs) {
      out.min = glm::min(out.min, glm::min(s.start, s.end));
      out.max = glm::max(out.max, glm::max(s.start, s.end));
    }
    // The segments have no thickness of their own, so the box grows by half the larger
    // cross-section on every side.
    float pad = std::max(sk->width, sk->thickness) * 0.5f;
    out.min -= Vec3(pad);
    out.max += Vec3(pad);
    return true;
  }
  return false;
}

// The object itself, then its parents up to (and including) the first that moves by itself.
template <class Fn>
void walkUp(const GameObject& start, const GroundQuery& ground, Fn&& fn) {
  for (const Transform* t = &start.transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    if (!fn(g)) return;
    if (ground.movesAlone && ground.movesAlone(g)) return;
  }
}

}  // namespace

void gatherBlobShadows(World& world, const std::vector<Renderer*>& renderers, const GroundQuery& ground,
                       std::vector<BlobShadow>& out) {
  out.clear();
  std::vector<std::pair<const GameObject*, Bounds>> casters;
  std::unordered_map<const GameObject*, Group> acc;
  for (Renderer* r : renderers) {
    Bounds b;
    if (!castsBlob(r, b)) continue;
    casters.emplace_back(&r->gameObject(), b);
    walkUp(r->gameObject(), ground, [&](const GameObject& g) {
      grow(acc[&g], b);
      return true;
    });
  }
  // Each caster belongs to its highest ancestor whose whole group is still small.
  std::vector<const GameObject*> owners;
  for (const auto& [obj, b] : casters) {
    const GameObject* owner = nullptr;
    walkUp(*obj, ground, [&](const GameObject& g) {
      // Bounds can only grow towards the root, so the first group that is too wide ends the
      // search. A caster too wide by itself keeps a null owner and gets no blob.
      if (!small(acc[&g].bounds)) return false;
      owner = &g;
      return true;
    });
    if (owner && std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
  }

  for (const GameObject* owner : owners) {
    const Bounds& b = acc[owner].bounds;
    Vec3 c = b.center();
    Vec3 groundPoint(c.x, 0, c.z);
    Vec3 normal(0, 1, 0);
    bool found = false;
    if (ground.below) {
      // The query starts just above the lowest point, so ground touching the base still lies
      // beneath the start.
      if (std::optional<GroundHit> hit = ground.below(world, Vec3(c.x, b.min.y + 0.02f, c.z), 60.0f)) {
        groundPoint = hit->point;
        normal = glm::length(hit->normal) > 0.5f ? glm::normalize(hit->normal) : Vec3(0, 1, 0);
        found = true;
      }
    }
    if (!found) {
      if (b.min.y < -0.01f) continue;  // below the fallback ground
      groundPoint.y = 0;
    }
    if (normal.y < 0.3f) continue;  // a wall or a slope too steep to catch a blob
    float height = std::max(0.0f, b.min.y - groundPoint.y);
    // A base 1.5 above the ground gives fade 0.5, darkness 0.25 and spread 1.3, so a width of 1
    // becomes a half size of 0.78; from 3 up there is no blob.
    float fade = 1.0f - std::clamp(height / 3.0f, 0.0f, 1.0f);
    if (fade <= 0) continue;
    Vec3 size = b.size();
    float spread = 1.0f + height * 0.2f;
    BlobShadow s;
    // Lifted slightly along the normal so the blob does not share a plane with the ground and
    // flicker against it.
    s.center = groundPoint + normal * 0.012f;
    s.normal = normal;
    s.halfSize = Vec2(std::max(size.x, 0.08f), std::max(size.z, 0.08f)) * 0.5f * 1.2f * spread;
    s.darkness = 0.5f * fade;
    out.push_back(s);
  }
}

}  // namespace ef::gl
