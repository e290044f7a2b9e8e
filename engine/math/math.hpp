#pragma once
// Math for the whole engine, on glm.
//
// Conventions (left-handed): y up, z forward, x right. Euler angles are degrees; the rotation
// (x, y, z) turns about z first, then x, then y, each about the fixed world axes, so
// q = Ry * Rx * Rz. Reading Euler angles back gives each in [0, 360). A positive x tilts the
// forward axis down; a positive y turns it toward +x.
//
//   eulerToQuat(e)            quaternion of Euler angles e (degrees)
//   quatToEuler(q)            Euler angles of q, each in [0, 360)
//   lookRotation(fwd, up)     rotation whose +z is fwd and whose +y leans toward up
//   rotateTowards(a, b, deg)  a turned toward b by at most deg degrees
//   angleBetween(a, b)        angle between two rotations in degrees
//   deltaAngle(a, b)          shortest signed difference b - a in (-180, 180]
//   repeat(t, len)            t wrapped into [0, len)
//   smoothStep(a, b, t)       a + (b - a) * s, s = t^2 (3 - 2t), t clamped to [0, 1]

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ef {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Mat3 = glm::mat3;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};

inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

Quat eulerToQuat(const Vec3& degrees);
Vec3 quatToEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angleBetween(const Quat& a, const Quat& b);

float repeat(float t, float length);
float deltaAngle(float a, float b);
float smoothStep(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);

// Transform composition helpers.
Mat4 composeTRS(const Vec3& t, const Quat& r, const Vec3& s);
// parent * composeTRS(t, r, s) without the products by the zeros of the local matrix (fewer
// still for an unturned one); the same numbers, up to the sign of a zero.
Mat4 composeOnto(const Mat4& parent, const Vec3& t, const Quat& r, const Vec3& s);

bool nearlyEqual(float a, float b, float eps = 1e-4f);
bool nearlyEqual(const Vec3& a, const Vec3& b, float eps = 1e-4f);
// Rotations equal up to sign (q and -q are the same rotation).
bool sameRotation(const Quat& a, const Quat& b, float eps = 1e-4f);

}  // namespace ef
