#pragma once
// The training course: ten layouts (one per level, each inactive until chosen) and their start
// markers. The layouts are data: a table per level.
#include <vector>

#include "engine/core/engine.hpp"

namespace scenes {
struct CourseRig {
  std::vector<ef::Ref<ef::GameObject>> layouts;  // "Level1" .. "Level10"
  std::vector<ef::Ref<ef::GameObject>> starts;   // "StartPosition1" .. "StartPosition10"
};
CourseRig buildCourse(ef::World& w);
}  // namespace scenes
