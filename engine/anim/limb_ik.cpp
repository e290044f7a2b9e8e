#include "engine/anim/limb_ik.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.hpp"

namespace ef {

namespace {
Vec3 anyPerpendicular(const Vec3& v) {
  Vec3 p = glm::cross(v, std::abs(v.y) < 0.9f ? kUp : kRight);
  return glm::normalize(p);
}
}  // namespace

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-9f || lt < 1e-9f) return identityQuat();
  Vec3 u = from / lf, v = to / lt;
  float c = glm::dot(u, v);
  if (c > 1.0f - 1e-7f) return identityQuat();
  if (c < -1.0f + 1e-6f) {
    Vec3 axis = anyPerpendicular(u);
    return Quat(0, axis.x, axis.y, axis.z);  // half a turn about a perpendicular axis
  }
  Vec3 axis = glm::cross(u, v);
  return glm::normalize(Quat(1.0f + c, axis.x, axis.y, axis.z));
}

void solveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, const Vec3& bendHint) {
  Vec3 a = upper.position();
  Vec3 b = lower.position();
  Vec3 c = end.position();
  float lab = glm::length(b - a);
  float lbc = glm::length(c - b);
  Vec3 toTarget = target - a;
  float dist = glm::length(toTarget);
  if (lab < 1e-6f || lbc < 1e-6f || dist < 1e-6f) return;
  Vec3 d = toTarget / dist;

  // A hair short of full stretch (and of fully folded) keeps the joint's side well defined.
  float margin = 1e-4f * (lab + lbc);
  float reach = std::clamp(dist, std::abs(lab - lbc) + margin, lab + lbc - margin);

  // The side the middle joint is bent to now, off the limb's own line; a straight limb takes
  // the hint. Either is then laid square to the line toward the target.
  auto square = [&d](const Vec3& v) { return v - d * glm::dot(v, d); };
  Vec3 bend(0);
  if (float lac = glm::length(c - a); lac > 1e-6f) {
    Vec3 along = (c - a) / lac;
    bend = (b - a) - along * glm::dot(b - a, along);
  }
  if (glm::length(bend) < 0.05f * lab || glm::length(square(bend)) < 1e-6f) bend = bendHint;
  bend = square(bend);
  bend = glm::length(bend) > 1e-6f ? glm::normalize(bend) : anyPerpendicular(d);

  float cosA = std::clamp((lab * lab + reach * reach - lbc * lbc) / (2.0f * lab * reach), -1.0f, 1.0f);
  float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  Vec3 mid = a + lab * (d * cosA + bend * sinA);

  upper.setRotation(glm::normalize(fromToRotation(b - a, mid - a) * upper.rotation()));
  Vec3 b2 = lower.position();
  Vec3 c2 = end.position();
  lower.setRotation(glm::normalize(fromToRotation(c2 - b2, target - b2) * lower.rotation()));
}

}  // namespace ef
