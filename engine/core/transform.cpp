/*
 * Keeps a tree of local poses and derives world poses from them on demand. Setters change the
 * local values and call touch(), which stamps a new version and marks the cached world values of
 * the subtree stale; getters rebuild stale caches, refreshing ancestors first. The matrix and the
 * rotation with scale have separate valid flags, so the cheaper pair can be refreshed alone.
 * World-space setters convert into the parent's space and end in the local setters.
 */
#include "engine/core/transform.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace ef {

void Transform::touch() {
  // The stamp comes from one counter in the world, so a later change anywhere gets a different
  // number.
  version_ = ++owner_->world().transformStamp_;
  invalidateWorld();
}

// The early return relies on two rules the refresh methods keep: a node with valid rotation and
// scale has a parent with them valid too, and a valid matrix implies valid rotation and scale.
void Transform::invalidateWorld() {
  // A node whose rotation and scale are unknown has nothing known below it either.
  if (!rotationAndScaleValid_) return;
  worldValid_ = rotationAndScaleValid_ = false;
  for (Transform* c : children_) c->invalidateWorld();
}

void Transform::refreshRotationAndScale() const {
  if (parent_) {
    if (!parent_->rotationAndScaleValid_) parent_->refreshRotationAndScale();
    // Normalising at each level keeps rounding error from building up down a deep chain.
    worldRot_ = glm::normalize(parent_->worldRot_ * localRot_);
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    worldRot_ = localRot_;
    worldScale_ = localScale_;
  }
  rotationAndScaleValid_ = true;
}

void Transform::refreshWorld() const {
  if (parent_) {
    if (!parent_->worldValid_) parent_->refreshWorld();
    worldMatrix_ = composeOnto(parent_->worldMatrix_, localPos_, localRot_, localScale_);
  } else {
    worldMatrix_ = composeTRS(localPos_, localRot_, localScale_);
  }
  // Without this, a node could hold a valid matrix with its other flag false, and invalidateWorld
  // would skip it and leave the matrix stale.
  if (!rotationAndScaleValid_) refreshRotationAndScale();
  worldValid_ = true;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPos_ = p;
  touch();
}

void Transform::setLocalRotation(const Quat& q) {
  localRot_ = glm::normalize(q);
  touch();
}

// Leaves the version as it was, unlike the setters, so a comparison of versions does not show this
// move. The rotation is stored without normalising.
void Transform::placeForDrawing(const Vec3& localPosition, const Quat& localRotation) {
  localPos_ = localPosition;
  localRot_ = localRotation;
  invalidateWorld();
}

void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  touch();
}

Mat4 Transform::localToWorldMatrix() const {
  if (!worldValid_) refreshWorld();
  return worldMatrix_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPos_) : localPos_; }

Quat Transform::rotation() const {
  if (!parent_) return localRot_;
  // Asked alone (a body's pose each physics step), the rotation needs no matrix.
  if (!rotationAndScaleValid_) refreshRotationAndScale();
  return worldRot_;
}

Vec3 Transform::worldScale() const {
  if (!parent_) return localScale_;
  // Asked alone (the physics checks it on every part of a moving body), it is cheaper than
  // the whole pose.
  if (!rotationAndScaleValid_) return parent_->worldScale() * localScale_;
  return worldScale_;
}

void Transform::setPosition(const Vec3& p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void Transform::setRotation(const Quat& q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f)); }

Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }

Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
  Vec3 dir = worldPoint - position();
  // A target this close gives no usable direction, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  setRotation(lookRotation(dir, worldUp));
}

void Transform::rotate(const Vec3& e, Space space) {
  Quat q = eulerToQuat(e);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Local)
    setLocalRotation(localRot_ * q);
  else
    setRotation(q * rotation());
}

// Spins the object in place; its position does not circle the axis.
void Transform::rotateAround(const Vec3& axis, float degrees, Space space) {
  Quat q = angleAxis(degrees, axis);
  if (space == Space::Local)
    setLocalRotation(localRot_ * q);
  else
    setRotation(q * rotation());
}

void Transform::translate(const Vec3& v, Space space) {
  // Local follows the object's rotation but not its scale: (0, 0, 2) moves an object scaled by 3
  // just 2 world units.
  if (space == Space::Local)
    setPosition(position() + transformDirection(v));
  else
    setPosition(position() + v);
}

void Transform::detachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  invalidateWorld();
}

// Counts a transform as a child of itself, which also makes setParent refuse to parent an object
// to itself.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  if (newParent && newParent->isChildOf(*this)) {
    log::error("CORE", "setParent: '", owner_->name(), "' cannot become a child of its own descendant '",
               newParent->gameObject().name(), "'");
    return;
  }
  // The world pose must be read before detaching, while the old parent still defines it.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = worldScale();
  detachFromParent();
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->worldScale() : Vec3(1);
    // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's scale
    // is nearly zero, the world value is kept instead of dividing.
    auto safeDiv = [](float a, float b) { return std::abs(b) < 1e-9f ? a : a / b; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  // The scale above was written directly, and without keepWorldPose no setter has run, so the
  // caches are marked stale here.
  touch();
  owner_->world().noteReparented(*owner_);
  owner_->refreshActive();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= int(children_.size())) {
    log::error("CORE", "child index ", index, " out of range on '", owner_->name(), "' (", children_.size(),
               " children)");
    return nullptr;
  }
  return children_[size_t(index)];
}

int Transform::siblingIndex() const {
  if (parent_) {
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
  }
  return owner_->world().rootSiblingIndex(*owner_);
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) {
    owner_->world().setRootSiblingIndex(*owner_, index);
    return;
  }
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The index counts positions after this child is taken out: in A, B, C, moving A to 1 gives B,
  // A, C, and 9 is clamped to 2, the end.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
  ++owner_->world().hierarchyVersion_;
  touch();
}

// Matches one path segment per level among direct children. If the first child called "Arm" has no
// "Hand", the search for "Arm/Hand" goes on to the next "Arm".
Transform* Transform::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject().name() != head) continue;
    if (slash == std::string_view::npos) return c;
    if (Transform* t = c->find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

}  // namespace ef
