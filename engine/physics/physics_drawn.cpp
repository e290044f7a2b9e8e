// Drawn poses: each body shown between its poses after the last two physics steps, for the
// picture alone (physics.hpp).
#include "engine/physics/physics_impl.hpp"

namespace ef {

void Physics::Impl::recordDrawnPoses() {
  for (BodyEntry& e : bodies) {
    if (!e.rb || !e.live) {
      e.drawnSteps = 0;
      continue;
    }
    const Transform& t = e.rb->transform();
    if (e.drawnSteps == 0) {
      e.drawnFromPos = t.localPosition();
      e.drawnFromRot = t.localRotation();
    } else {
      e.drawnFromPos = e.drawnToPos;
      e.drawnFromRot = e.drawnToRot;
    }
    e.drawnToPos = t.localPosition();
    e.drawnToRot = t.localRotation();
    e.drawnVersion = t.version();
    e.drawnSteps = std::min(e.drawnSteps + 1, 2);
  }
}

void Physics::Impl::noteMovesSinceLastStep() {
  // Steps run back to back inside a frame: whatever moved a body since the last one (a script's
  // teleport, a tween, a reparent) did it between frames. The next step starts from there.
  for (BodyEntry& e : bodies) {
    if (!e.rb || e.drawnSteps == 0) continue;
    const Transform& t = e.rb->transform();
    if (t.version() == e.drawnVersion) continue;
    e.drawnFromPos = e.drawnToPos = t.localPosition();
    e.drawnFromRot = e.drawnToRot = t.localRotation();
    e.drawnVersion = t.version();
  }
}

bool Physics::Impl::drawnLocalPose(const BodyEntry& e, float fraction, Vec3& pos, Quat& rot) const {
  if (!e.rb || !e.live || e.drawnSteps == 0) return false;
  // Moved by code since the last step: it shows where it is.
  if (e.rb->transform().version() != e.drawnVersion) return false;
  if (e.drawnFromPos == e.drawnToPos && e.drawnFromRot == e.drawnToRot) return false;
  pos = glm::mix(e.drawnFromPos, e.drawnToPos, fraction);
  rot = glm::normalize(glm::slerp(e.drawnFromRot, e.drawnToRot, fraction));
  return true;
}

void Physics::Impl::placeDrawnPoses(float fraction) {
  // Parents before children does not matter here: every pose is local.
  for (BodyEntry& e : bodies) {
    Vec3 p;
    Quat q;
    if (e.placed || !drawnLocalPose(e, fraction, p, q)) continue;
    Transform& t = e.rb->transform();
    e.keptPos = t.localPosition();
    e.keptRot = t.localRotation();
    e.placed = true;
    t.placeForDrawing(p, q);
  }
}

void Physics::Impl::restoreDrawnPoses() {
  for (BodyEntry& e : bodies) {
    if (!e.placed) continue;
    e.placed = false;
    if (e.rb) e.rb->transform().placeForDrawing(e.keptPos, e.keptRot);
  }
}

void Physics::beginFrame() { impl_->noteMovesSinceLastStep(); }

void Physics::beforePicture() { impl_->placeDrawnPoses(world().time().stepFraction()); }

void Physics::afterPicture() { impl_->restoreDrawnPoses(); }

Vec3 Physics::drawnPosition(const Rigidbody& rb) const {
  const Transform& t = rb.transform();
  if (rb.slot_ < 0 || size_t(rb.slot_) >= impl_->bodies.size()) return t.position();
  const BodyEntry& e = impl_->bodies[size_t(rb.slot_)];
  Vec3 p;
  Quat q;
  if (e.placed || e.rb != &rb || !impl_->drawnLocalPose(e, world().time().stepFraction(), p, q)) return t.position();
  return t.parent() ? t.parent()->transformPoint(p) : p;
}

}  // namespace ef
