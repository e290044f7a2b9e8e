/*
 * Places a camera behind a target, at an orbit set by yaw and pitch. Each frame with time passing
 * applies the look input, clamps the pitch, eases the followed point toward the pivot and then
 * fits the distance to what the ray finds clear. The followed point and current distance carry
 * over between frames, and snap() discards that history.
 */
#include "engine/character/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"

namespace ef {

Vec3 FollowCamera::pivot() const {
  GameObject* t = target.get();
  if (!t) return transform().position() + kUp * height;
  // A body is followed where it is drawn, between its last two physics poses: following the
  // physics pose itself would judder, a step every 1/50 s under frames every 1/60 s.
  const Rigidbody* rb = t->getComponent<Rigidbody>();
  Vec3 base = rb ? rb->drawnPosition() : t->transform().position();
  return base + kUp * height;
}

float FollowCamera::clearDistance(const Vec3& from, const Vec3& back) const {
  float want = std::max(distance, 0.0f);
  if (!avoidWalls || want <= 0) return want;
  Physics* p = world().findService<Physics>();
  RaycastHit hit;
  // The ray runs past the wanted distance by the margin, so a wall just behind the camera counts
  // too: with distance 5 and margin 0.2, a hit at 5.1 brings it in to 4.9.
  if (!p || !p->raycast(from, back, want + wallMargin, hit, false)) return want;
  return std::clamp(hit.distance - wallMargin, 0.0f, want);
}

void FollowCamera::place(float dt) {
  Vec3 goal = pivot();
  if (!placed_ || sharpness <= 0) {
    followed_ = goal;
  } else {
    // The exponential makes the easing independent of frame rate: two frames of half the length
    // cover the same share of the gap as one full frame.
    float k = 1.0f - std::exp(-sharpness * dt);
    followed_ += (goal - followed_) * k;
  }
  Quat view = eulerToQuat(Vec3(pitch, yaw, 0));
  Vec3 fwd = view * kForward;
  float clear = clearDistance(followed_, -fwd);
  // Moving closer happens at once, since easing in would leave the camera behind the wall for some
  // frames; moving back out is eased.
  if (!placed_ || sharpness <= 0 || clear < currentDistance_) {
    currentDistance_ = clear;
  } else {
    float k = 1.0f - std::exp(-sharpness * dt);
    currentDistance_ += (clear - currentDistance_) * k;
  }
  placed_ = true;
  transform().setPositionAndRotation(followed_ - fwd * currentDistance_, view);
}

void FollowCamera::snap() {
  // Clearing the flag makes place() take its direct branches; with a dt of 0 the eased ones would
  // not move at all.
  placed_ = false;
  place(0);
}

void FollowCamera::start() {
  if (GameObject* t = target.get(); t && alignOnStart) {
    Vec3 f = t->transform().forward();
    // Yaw is measured from +z toward +x, so a target facing +x gives 90 degrees. A target facing
    // straight up or down has no heading, and yaw stays as set.
    if (std::abs(f.x) + std::abs(f.z) > 1e-4f) yaw = std::atan2(f.x, f.z) * kRad2Deg;
  }
  pitch = std::clamp(pitch, minPitch, maxPitch);
  snap();
}

void FollowCamera::afterMotion() {
  float dt = world().time().deltaTime();
  if (dt <= 0) return;
  if (mobileControls && mobileControls()) {
    const Input& in = world().service<Input>();
    yaw = repeat(yaw + in.virtualAxis(lookXAxis) * sensitivityX, 360.0f);
    pitch -= in.virtualAxis(lookYAxis) * sensitivityY;
  }
  pitch = std::clamp(pitch, minPitch, maxPitch);
  place(dt);
}

}  // namespace ef
