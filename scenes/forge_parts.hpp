#pragma once
// What the forge scene's builders hand each other while they build the smithy.
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "game/forge/rack_looks.hpp"
#include "scenes/kit.hpp"
#include "scenes/play_hud.hpp"
#include "scenes/player.hpp"

class ForgeHandler;
class ToolsHandler;
class CountMinerals;
class SwordObjects;

namespace scenes {

// A mineral kind of the stones: its name (the game's), look and worth in coins.
struct MineralKind {
  std::string_view name;
  ef::Color color;
  ef::Primitive shape;
  int price;
  float metallic;
};
// The eight kinds, rare to common (scenes/forge_stones.cpp).
const std::array<MineralKind, 8>& mineralKinds();
// The twenty kinds of stone the stone maker drops, and the burst a broken one leaves.
std::vector<ef::Prefab> stonePrefabs();
ef::Prefab burstPrefab();

// A looping particle effect on g (world space, from a small source, with a seed of its own), and
// the same turned into a single burst of `count`.
ef::ParticleSystem* particles(ef::GameObject* g, ef::Color c, float rate, float life, float speed, float size,
                              float gravity, bool additive, bool playWhenEnabled);
ef::ParticleSystem* oneShot(ef::ParticleSystem* ps, int count);

struct ForgeParts {
  const PlayHud* hud = nullptr;
  PlayerRig rig;
  ef::GameObject* room = nullptr;
  ef::GameObject* mouldDisplay = nullptr;
  ef::GameObject* station = nullptr;
  ef::GameObject* forgeCamera = nullptr;
  ef::GameObject* hammer = nullptr;
  ef::GameObject* crucible = nullptr;
  ef::GameObject* anvil = nullptr;
  ef::GameObject* forgeEntry = nullptr;
  ef::GameObject* forgeButton = nullptr;
  ef::GameObject* joystick = nullptr;
  ef::GameObject* grip = nullptr;
  ef::GameObject* arrowTarget = nullptr;  // the object tagged "point" the walking arrow faces
  ef::Vec3 displaySpot{0}, forgeSpot{0};  // where it stands for the mould display, for the forge
  ToolsHandler* tools = nullptr;
  ForgeHandler* handler = nullptr;
  CountMinerals* counter = nullptr;
  SwordObjects* swordObjects = nullptr;
  ef::SkinnedMeshRenderer* riggedRenderer = nullptr;
  std::vector<ef::GameObject*> anvilHeads;
  std::vector<ef::ParticleSystem*> anvilSparks;
  std::shared_ptr<ef::Material> look_hotBlade, look_steel, look_gold, look_leather;
};

// The rack, the forge controller, the sword's end of the run and the forge panels.
void buildForgeRun(ef::World& w, ForgeParts& parts);
// A sword drawn flat on a panel, point to the right (SwordDrawing::show lays it out).
SwordDrawing drawSword(ef::GameObject& parent, const ui::Box& at);

// What the player's progress adds to the smithy (scenes/forge_progress.cpp): the buttons and
// pages of the collection, the goals and the upgrades, the goals' toast, and the upgrades
// themselves in the room ("Upgrade1" ...), built hidden until owned.
void buildForgeProgress(ef::World& w, ForgeParts& parts);

// The help popup's book of four spreads (scenes/help_book.cpp).
void buildHelpBook(ef::GameObject& helpPanel);

// What draws the eye (scenes/forge_presentation.cpp): the pointer trackers on the popups, the
// glow pulses, the progress bar over the station, the arrow to the forge.
void trackPopupPointer(const ForgeParts& parts, const std::vector<ef::GameObject*>& popups);
void buildForgeGlow(ef::World& w, const ForgeParts& parts);
void buildStationProgress(ef::World& w, const ForgeParts& parts);
// The forge camera's lens per view, and the anvil going away for the finished sword's show.
void buildForgeCameraWork(ef::World& w, const ForgeParts& parts);
// The feel of the work: the shake when a bend is struck (a stone's burst kicks it itself) and
// the burst in the grade's colour that reveals the finished sword.
void buildForgeFeel(ef::World& w, const ForgeParts& parts);
void buildForgeArrow(ef::World& w, ForgeParts& parts);

// What the smithy tells the player on the interface (scenes/forge_guide.cpp): the first run's
// coaching, the mould the run casts, the minerals in the bowl, the grade's banner and the
// finished sword's card (the station's popup).
void buildForgeGuide(ef::World& w, ForgeParts& parts);

}  // namespace scenes
