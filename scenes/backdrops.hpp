#pragma once
// 3D scenery behind the menu screens: a camera, light and a few props.
#include "engine/math/math.hpp"

namespace ef {
class World;
}
namespace scenes {
void backdropForge(ef::World& w);   // an anvil by a glowing furnace
void backdropCourse(ef::World& w);  // a stretch of the training course, its track running

// The course backdrop's camera, for placing things where the menu's layout shows them.
inline constexpr float kCoursePitch = 18, kCourseFov = 55;
inline const ef::Vec3 kCourseEye{0, 3.5f, -8};
}  // namespace scenes
