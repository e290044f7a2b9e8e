// The two play scenes: "SwordMaking" (forge mode) and "Training" (the ten courses).
#include "engine/render/render_world.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/level_setup.hpp"
#include "game/play/time_handler.hpp"
#include "game/state/player_prefs.hpp"
#include "scenes/course.hpp"
#include "scenes/forge_scene.hpp"
#include "scenes/kit.hpp"
#include "scenes/play_hud.hpp"
#include "scenes/player.hpp"
#include "scenes/scenes.hpp"

namespace scenes {

void buildSwordMaking(ef::World& w) {
  backgroundMusic(w);
  warmLighting(w, {55, -40, 0});
  // The character starts in the middle of the smithy facing the forge, with the mould display
  // beside it in view; a few steps take it to the forge's entry.
  PlayerRig rig = buildPlayer(w, {0.4f, 0, 5.4f}, {0, 188, 0});
  PlayHud hud = buildPlayHud(w, PlayMode::Forge);

  auto* gc = w.createObject("Game_Controller")->addComponent<Game_Controller>();
  gc->player = rig.player;
  gc->mainCamera = rig.camera;
  buildForge(w, hud, rig, *gc);
}

void buildTraining(ef::World& w) {
  backgroundMusic(w);
  warmLighting(w, {50, 25, 0});
  outdoorSky(w);
  CourseRig course = buildCourse(w);
  PlayerRig rig = buildPlayer(w, {0, 0, 0}, {0, 0, 0});
  rig.player->setTag(game::tag::Player);
  PlayHud hud = buildPlayHud(w, PlayMode::Training);

  auto* gc = w.createObject("Game_Controller")->addComponent<Game_Controller>();
  gc->player = rig.player;
  gc->mainCamera = rig.camera;
  gc->LPlay = course.layouts;
  gc->levelPositions = course.starts;

  // The chosen level's number, and a countdown that the course may start.
  ef::GameObject& h = *hud.hudRoot;
  int level = _PlayerPrefs::GetM2CurrentLevelNumber();
  ui::label(h, "LevelText", "Level " + std::to_string(level < 1 ? 1 : level), {0, -100, 500, 110, 0.5f, 1.0f}, 64,
            Palette::cream, true);
  auto* timer = w.createObject("TimeHandler")->addComponent<TimeHandler>();
  timer->timer = ui::label(h, "timer", "00:59", {0, -200, 300, 80, 0.5f, 1.0f}, 48, Palette::gold, true);
  timer->timerPopup = &ui::element(h, "timerPopup", ui::fill())->gameObject();
  timer->timerPopup->setActive(false);

  // A cut scene the course's scripted endings can play.
  auto* cut = w.createObject("CutScene")->addComponent<CheckLevelCompletion>();
  ef::GameObject* cutObj = prop::empty(w, "cutScene", nullptr, {0, 0, 0});
  cutObj->setActive(false);
  cut->cutScene = cutObj;
  (void)hud;
}

std::vector<ef::SceneDef> buildList() {
  return {{"0_MainMenu", buildMainMenu},
          {"1_ModeSelection", buildModeSelection},
          {"2_LevelSelection", buildLevelSelection},
          {"SwordMaking", buildSwordMaking},
          {"Training", buildTraining}};
}

}  // namespace scenes
