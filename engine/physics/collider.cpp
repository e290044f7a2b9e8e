/*
 * Setters store a value that differs and report it through shapeChanged to the Physics holding the
 * collider, which flags the slot for its next sync. Enabling registers the collider and disabling
 * takes it out; while it is unregistered a setter just stores.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"

namespace ef {

const std::string& Contact::tag() const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kNone;
  return gameObject ? gameObject->tag() : kNone;
}

Transform& Contact::transform() const { return gameObject->transform(); }

void Collider::setTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  shapeChanged();
}

void Collider::setCenter(const Vec3& c) {
  if (center_ == c) return;
  center_ = c;
  shapeChanged();
}

void Collider::shapeChanged() {
  if (physics_ && slot_ >= 0) physics_->colliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The walk starts at the collider's own object, so a body there wins over one above. An object
  // being destroyed is passed over, but its parents are still searched.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    if (g.destroying()) continue;
    for (const auto& comp : g.components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      // Only a body taking part counts: registered (enabled, active) and not being removed.
      if (rb && rb->slot_ >= 0 && !rb->destroying()) return rb;
    }
  }
  return nullptr;
}

void Collider::onEnable() { Physics::of(world()).addCollider(*this); }

void Collider::onDisable() {
  if (physics_) physics_->removeCollider(*this);
}

void BoxCollider::setSize(const Vec3& s) {
  if (size_ == s) return;
  size_ = s;
  shapeChanged();
}

void SphereCollider::setRadius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  if (radius_ == r) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  if (height_ == h) return;
  height_ = h;
  shapeChanged();
}

void CapsuleCollider::setAxis(int a) {
  // Clamped before the comparison, so 7 on a z capsule becomes 2 and changes nothing. The
  // constructor differs: it turns an out-of-range axis into 1.
  a = std::clamp(a, 0, 2);
  if (axis_ == a) return;
  axis_ = a;
  shapeChanged();
}

void MeshCollider::setMesh(const Mesh* m) {
  // Compares pointers, so new vertices inside the same Mesh are not noticed.
  if (mesh_ == m) return;
  mesh_ = m;
  shapeChanged();
}

}  // namespace ef
