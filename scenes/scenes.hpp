#pragma once
// The game's build list: the five scenes in build order.
#include <vector>

#include "engine/core/scene.hpp"

namespace scenes {
std::vector<ef::SceneDef> buildList();
}
