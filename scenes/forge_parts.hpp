#pragma once
// What the forge scene's builders hand each other while they build the smithy.
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/singleton.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "scenes/play_hud.hpp"
#include "scenes/player.hpp"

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
// The eight kinds, rare to common (scenes/forge_scene.cpp).
const std::array<MineralKind, 8>& mineralKinds();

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
  CountMinerals* counter = nullptr;
  SwordObjects* swordObjects = nullptr;
  ef::SkinnedMeshRenderer* riggedRenderer = nullptr;
  std::vector<ef::GameObject*> anvilHeads;
  std::vector<ef::ParticleSystem*> anvilSparks;
  std::shared_ptr<ef::Material> look_hotBlade, look_steel, look_gold, look_leather;
};

// The forge camera's shake (scenes/forge_presentation.cpp): a stone breaking or a bend struck
// kicks it; it settles within a quarter of a second. It moves the camera only between the
// frame's tweens and its drawing, so the tweens that carry the camera never see it.
class ForgeShake : public ef::Singleton<ForgeShake> {
 public:
  ef::Ref<ef::GameObject> camera;

  void kick(float metres) { amplitude_ = std::max(amplitude_, metres); }
  void update() override;
  void afterMotion() override;

 private:
  float amplitude_ = 0;
  float phase_ = 0;
  ef::Vec3 applied_{0};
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
