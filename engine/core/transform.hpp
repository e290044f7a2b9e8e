#pragma once
// Transform: position, rotation and scale of a GameObject, local to its parent, and the
// hierarchy (parent, ordered children). Every GameObject has exactly one.
//
//   localPosition/Rotation/Scale, setLocal...        relative to the parent
//   position(), rotation(), eulerAngles(), set...     world space
//   localEuler(), setLocalEulerAngles(e)        degrees, read back in [0, 360)
//   forward(), right(), up()                          world axes of the object
//   setParent(p, keepWorldPose = true)                p may be null (a root)
//   childCount(), child(i), siblingIndex(), setSiblingIndex(i), find(name)
//   lookAt(point, up), rotate(euler, space), translate(v, space)
//   transformPoint / inverseTransformPoint / transformDirection / inverseTransformDirection

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"

namespace ef {

class GameObject;

enum class Space { Local, World };

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local pose.
  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEuler() const { return quatToEuler(localRot_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(eulerToQuat(e)); }

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return quatToEuler(rotation()); }
  Vec3 worldScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& e) { setRotation(eulerToQuat(e)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const;  // rotation only
  Vec3 inverseTransformDirection(const Vec3& d) const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  void lookAt(const Vec3& worldPoint, const Vec3& worldUp = kUp);
  void rotate(const Vec3& eulerDegrees, Space space = Space::Local);
  void rotateAround(const Vec3& axis, float degrees, Space space = Space::Local);
  void translate(const Vec3& v, Space space = Space::Local);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  void setParent(Transform* newParent, bool keepWorldPose = true);
  Transform& root();
  int childCount() const { return int(children_.size()); }
  Transform* child(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void bringToFront() { setSiblingIndex(1 << 30); }
  bool isChildOf(const Transform& other) const;  // true for itself too
  // Finds a direct child by name, or a descendant by a path "a/b/c".
  Transform* find(std::string_view nameOrPath) const;

  // Bumped on every change to this transform's local pose or parent, from its world's stamp
  // (World::transformStamp()); the physics world uses it to notice moves made by code.
  uint64_t version() const { return version_; }

  // For drawing alone: puts a local pose in place without counting as a move (no new version,
  // no stamp), so nothing that watches for moves sees it. Whoever does it puts the old pose
  // back the same way once the picture is drawn.
  void placeForDrawing(const Vec3& localPosition, const Quat& localRotation);

 private:
  friend class GameObject;
  friend class World;
  void detachFromParent();
  void touch();
  // World pose kept from the last read until this transform or one above it changes. An
  // invalid transform has only invalid ones below it, so marking stops where it finds one.
  void invalidateWorld();
  void refreshWorld() const;
  void refreshRotationAndScale() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{0, 0, 0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint64_t version_ = 0;
  mutable Mat4 worldMatrix_{1};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable bool worldValid_ = false;  // the matrix (and so the rotation and scale too)
  // The world rotation and scale; false below any node whose own are unknown.
  mutable bool rotationAndScaleValid_ = false;
};

}  // namespace ef
