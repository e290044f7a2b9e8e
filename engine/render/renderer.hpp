#pragma once
// Renderers: what puts a surface on screen. A renderer holds a list of material slots; the mesh
// renderer draws a generated primitive (or a custom mesh), the skinned mesh renderer a bendable
// blade of segments that follow bone objects.
//
// Shared materials and instances:
//   r->sharedMaterial() / sharedMaterials()   the materials as given (possibly shared)
//   r->setMaterial(m) / setSharedMaterial(m)  put m itself in slot 0 (later edits of m show here)
//   r->setMaterials(list) / setSharedMaterials(list)   replace every slot with these, as given
//   r->material()      this renderer's own copy of slot 0, cloned on first use (then kept), so
//                      edits reach no other object; an empty renderer gets a fresh default
//   r->materials()     own copies of every slot, cloned where not yet own
//   r->ownsMaterial(i) slot i holds this renderer's own copy
//   r->castShadows     a blob shadow under the object
//
// MeshRenderer:   setPrimitive(p), setMesh(mesh), mesh(), primitive(), worldBounds()
// SkinnedMeshRenderer: bones (root to tip), width, thickness, tipLength; segments() gives one
//   oriented box per bone (segment i runs from bone i to bone i + 1; the last one runs tipLength
//   along its bone's up axis); bakedMesh() the blade the drawing code shows: one piece in world
//   space, its cross-section carried along the segments and mitred at every joint, so a bent
//   blade has no seams, the last segment narrowing to a point.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/geometry/mesh.hpp"
#include "engine/math/math.hpp"
#include "engine/render/material.hpp"

namespace ef {

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
  [[nodiscard]] Vec3 size() const { return max - min; }
};

class Renderer : public Component {
 public:
  bool castShadows = true;

  [[nodiscard]] std::shared_ptr<Material> sharedMaterial() const;
  [[nodiscard]] const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return slots_; }
  void setSharedMaterial(std::shared_ptr<Material> m);
  void setMaterial(std::shared_ptr<Material> m) { setSharedMaterial(std::move(m)); }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> list);
  void setMaterials(std::vector<std::shared_ptr<Material>> list) { setSharedMaterials(std::move(list)); }

  std::shared_ptr<Material> material();
  std::vector<std::shared_ptr<Material>> materials();
  [[nodiscard]] bool ownsMaterial(size_t slot) const { return slot < owned_.size() && owned_[slot]; }
  [[nodiscard]] size_t materialCount() const { return slots_.size(); }

  void wake() override;

 private:
  std::shared_ptr<Material> ownSlot(size_t slot);

  std::vector<std::shared_ptr<Material>> slots_;
  std::vector<bool> owned_;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(Primitive p, std::shared_ptr<Material> m = nullptr);

  void setPrimitive(Primitive p);
  void setMesh(std::shared_ptr<const Mesh> mesh);
  [[nodiscard]] const Mesh& mesh() const;
  // The primitive drawn, or none when a custom mesh is set.
  [[nodiscard]] std::optional<Primitive> primitive() const;
  [[nodiscard]] Bounds worldBounds() const;

 private:
  Primitive primitive_ = Primitive::Box;
  std::shared_ptr<const Mesh> custom_;
};

class SkinnedMeshRenderer : public Renderer {
 public:
  struct Segment {
    Vec3 start{0};
    Vec3 end{0};
    // Maps the unit box (Primitive::Box) onto the segment: x across, y along, z through.
    Mat4 matrix{1};
  };

  std::vector<Ref<GameObject>> bones;
  float width = 0.1f;
  float thickness = 0.02f;
  float tipLength = 0.1f;

  // Bones that are gone are skipped.
  [[nodiscard]] std::vector<Segment> segments() const;
  // Rebuilt on every call; empty without bones.
  const Mesh& bakedMesh() const;

 private:
  mutable Mesh baked_;
};

}  // namespace ef
