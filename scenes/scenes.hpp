#pragma once
// The game's build list: the five scenes in build order, each built in code.
//   0 "0_MainMenu", 1 "1_ModeSelection", 2 "2_LevelSelection", 3 "SwordMaking", 4 "Training"
#include <vector>

#include "engine/core/scene.hpp"

namespace ef {
class World;
}

namespace scenes {
std::vector<ef::SceneDef> buildList();

void buildMainMenu(ef::World& w);
void buildModeSelection(ef::World& w);
void buildLevelSelection(ef::World& w);
void buildSwordMaking(ef::World& w);
void buildTraining(ef::World& w);
}  // namespace scenes
