#pragma once
// What the forge scene's builders hand each other while they build the smithy.
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "scenes/play_hud.hpp"
#include "scenes/player.hpp"

class ToolsHandler;
class CountMinerals;
class SwordObjects;

namespace scenes {

struct ForgeParts {
  const PlayHud* hud = nullptr;
  PlayerRig rig;
  ef::GameObject* room = nullptr;
  ef::GameObject* mouldDisplay = nullptr;
  ef::GameObject* station = nullptr;
  ef::GameObject* forgeCamera = nullptr;
  ef::GameObject* hammer = nullptr;
  ef::GameObject* crucible = nullptr;
  ef::GameObject* forgeEntry = nullptr;
  ef::GameObject* forgeButton = nullptr;
  ef::GameObject* joystick = nullptr;
  ef::GameObject* grip = nullptr;
  ToolsHandler* tools = nullptr;
  CountMinerals* counter = nullptr;
  SwordObjects* swordObjects = nullptr;
  ef::SkinnedMeshRenderer* riggedRenderer = nullptr;
  std::vector<ef::GameObject*> anvilHeads;
  std::vector<ef::ParticleSystem*> anvilSparks;
  std::shared_ptr<ef::Material> look_hotBlade, look_steel, look_gold, look_leather;
};

// The rack, the forge controller, the sword's end of the run and the forge panels.
void buildForgeRun(ef::World& w, ForgeParts& parts);

// The help popup's book of four spreads (scenes/help_book.cpp).
void buildHelpBook(ef::GameObject& helpPanel);

// What draws the eye (scenes/forge_presentation.cpp): the pointer trackers on the popups, the
// glow pulses, the progress bar over the station, the arrow to the forge.
void trackPopupPointer(const ForgeParts& parts, const std::vector<ef::GameObject*>& popups);
void buildForgeGlow(ef::World& w, const ForgeParts& parts);
void buildStationProgress(ef::World& w, const ForgeParts& parts);
void buildForgeArrow(ef::World& w, const ForgeParts& parts);

}  // namespace scenes
