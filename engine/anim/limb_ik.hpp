#pragma once
// Limb IK: a two-bone solver for an arm or a leg (upper bone, lower bone, end), in world space.
//
//   solveTwoBoneIK(upper, lower, end, target, bendHint)
//     turns upper and lower so that end's position reaches target (or points at it, fully
//     stretched, when it is out of reach). The bone lengths never change. The middle joint keeps
//     the side it is bent to; a limb held straight bends toward bendHint (a world direction).
//   fromToRotation(u, v)   the shortest rotation that takes direction u onto direction v

#include "engine/math/math.hpp"

namespace ef {

class Transform;

[[nodiscard]] Quat fromToRotation(const Vec3& from, const Vec3& to);
void solveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, const Vec3& bendHint);

}  // namespace ef
