/*
 * Defines the build list function, which returns an empty list.
 */
#include "scenes/scenes.hpp"

namespace scenes {

std::vector<ef::SceneDef> buildList() { return {}; }

}  // namespace scenes
