#include "engine/math/math.hpp"

#include <algorithm>
#include <cmath>

namespace ef {

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

// A turn about one of the unit axes: what angleAxis gives, without normalising an axis that is
// already unit, and without the sine and cosine of a zero angle (poses are full of them). The
// same numbers to the last bit, signed zeros included.
static Quat axisTurn(float degrees, int axis) {
  if (degrees == 0.0f && !std::signbit(degrees)) return Quat(1, 0, 0, 0);
  float a = degrees * kDeg2Rad;
  Vec3 v(0);
  v[axis] = 1;
  return Quat(std::cos(a * 0.5f), v * std::sin(a * 0.5f));
}

Quat eulerToQuat(const Vec3& e) {
  // z first, then x, then y (all about fixed axes): q = Ry * Rx * Rz.
  return axisTurn(e.y, 1) * axisTurn(e.x, 0) * axisTurn(e.z, 2);
}

static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // fmod can give exactly 360 after the addition for tiny negatives.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vec3 quatToEuler(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  Mat3 m = glm::mat3_cast(q);  // glm is column-major: m[col][row]
  // With R = Ry Rx Rz: R[1][2] (row 1, col 2) = -sin x, R[0][2] = sin y cos x,
  // R[2][2] = cos y cos x, R[1][0] = cos x sin z, R[1][1] = cos x cos z.
  auto R = [&](int row, int col) { return m[col][row]; };
  float sx = -R(1, 2);
  float x, y, z;
  if (sx >= 0.99999f || sx <= -0.99999f) {
    // Looking straight up or down: z and y are not separable; put it all in y.
    x = sx > 0 ? 90.0f : -90.0f;
    z = 0;
    y = std::atan2(-R(2, 0), R(0, 0)) * kRad2Deg;
  } else {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f)) * kRad2Deg;
    y = std::atan2(R(0, 2), R(2, 2)) * kRad2Deg;
    z = std::atan2(R(1, 0), R(1, 1)) * kRad2Deg;
  }
  return {wrap360(x), wrap360(y), wrap360(z)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return identityQuat();
  Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Forward parallel to up: pick any perpendicular right axis.
    x = glm::cross(std::abs(z.z) < 0.9f ? kForward : kRight, z);
  }
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  Mat3 m(x, y, z);  // columns
  return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = angleBetween(from, to);
  if (angle < 1e-5f) return to;
  float t = std::min(1.0f, maxDegrees / angle);
  // Shortest way: flip the target into the same hemisphere before interpolating.
  Quat target = glm::dot(from, to) < 0 ? -to : to;
  return glm::normalize(glm::slerp(from, target, t));
}

float repeat(float t, float length) {
  if (length <= 0) return 0;
  float r = t - std::floor(t / length) * length;
  return std::clamp(r, 0.0f, std::nextafter(length, 0.0f));
}

float deltaAngle(float a, float b) {
  float d = repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float smoothStep(float a, float b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float s = t * t * (3.0f - 2.0f * t);
  return a + (b - a) * s;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

Mat4 composeTRS(const Vec3& t, const Quat& r, const Vec3& s) {
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(t, 1.0f);
  return m;
}

Mat4 composeOnto(const Mat4& parent, const Vec3& t, const Quat& r, const Vec3& s) {
  Mat4 out;
  // Summed in the order a full product sums, so that the results agree to the bit.
  out[3] = parent[0] * t.x + parent[1] * t.y + parent[2] * t.z + parent[3];
  if (r.w == 1 && r.x == 0 && r.y == 0 && r.z == 0) {
    out[0] = parent[0] * s.x;
    out[1] = parent[1] * s.y;
    out[2] = parent[2] * s.z;
    return out;
  }
  Mat4 local = glm::mat4_cast(r);
  for (int i = 0; i < 3; ++i) {
    Vec4 c = local[i] * s[i];
    out[i] = parent[0] * c.x + parent[1] * c.y + parent[2] * c.z;
  }
  return out;
}

bool nearlyEqual(float a, float b, float eps) { return std::abs(a - b) <= eps; }
bool nearlyEqual(const Vec3& a, const Vec3& b, float eps) {
  return nearlyEqual(a.x, b.x, eps) && nearlyEqual(a.y, b.y, eps) && nearlyEqual(a.z, b.z, eps);
}
bool sameRotation(const Quat& a, const Quat& b, float eps) {
  return std::abs(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) - 1.0f) <= eps;
}

}  // namespace ef
