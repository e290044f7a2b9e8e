// The two play scenes: "SwordMaking" (forge mode) and "Training" (the ten courses).
#include <map>

#include "engine/anim/animator.hpp"
#include "engine/character/character_motor.hpp"
#include "engine/character/follow_camera.hpp"
#include "engine/character/humanoid.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_world.hpp"
#include "game/forge/upgrades.hpp"
#include "game/fx/sounds.hpp"
#include "game/names.hpp"
#include "game/play/end_panels.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/level_setup.hpp"
#include "game/play/time_handler.hpp"
#include "game/state/game_manager.hpp"
#include "game/training/course_intro.hpp"
#include "game/training/ghost.hpp"
#include "game/training/health_controller.hpp"
#include "game/training/ik_control.hpp"
#include "game/training/player_collision.hpp"
#include "game/training/training_run.hpp"
#include "scenes/course.hpp"
#include "scenes/forge_scene.hpp"
#include "scenes/kit.hpp"
#include "scenes/play_hud.hpp"
#include "scenes/player.hpp"
#include "scenes/progress_pages.hpp"
#include "scenes/scenes.hpp"

namespace scenes {

namespace {

// The ghost of the course's best run: the runner's build, pale and see-through, with no body
// and no collider.
ef::GameObject* ghostFigure(ef::World& w) {
  ef::HumanoidLook look;
  look.name = std::string(game::object::Ghost);
  look.skin = Color::hex(0xdff6ff);
  look.shirt = Color::hex(0x8fdcff);
  look.pants = Color::hex(0x5fb4e8);
  look.shoes = Color::hex(0x4a90c8);
  look.hair = Color::hex(0xbfe8ff);
  look.eyes = Color::hex(0x2a5a80);
  look.controls = false;
  look.body = false;
  ef::GameObject* g = ef::buildHumanoid(w, look);
  std::map<const ef::Material*, std::shared_ptr<ef::Material>> seeThrough;
  std::vector<ef::Transform*> stack{&g->transform()};
  while (!stack.empty()) {
    ef::Transform* t = stack.back();
    stack.pop_back();
    for (ef::Transform* c : t->children()) stack.push_back(c);
    auto* r = t->gameObject().getComponent<ef::MeshRenderer>();
    if (!r) continue;
    r->castShadows = false;
    std::shared_ptr<ef::Material>& m = seeThrough[r->sharedMaterial().get()];
    if (!m) {
      m = r->sharedMaterial()->clone();
      Color c = m->color();
      m->setColor({c.r, c.g, c.b, 0.42f});
      m->setBlend(ef::BlendMode::Transparent);
      m->enableKeyword(ef::Material::kEmission);
      m->setEmissionColor(Color{c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, 1});
    }
    r->setSharedMaterial(m);
  }
  // Only ever looked at: its limbs move for pictures alone.
  g->getComponent<ef::Animator>()->onlyWhenDrawn = true;
  return g;
}

// Over the first course until the stick is first pushed: how to run it.
void courseIntro(ef::GameObject& hud, ef::GameObject* runner) {
  ef::Image* back =
      ui::panel(hud, "CourseIntro", {0, -650, 940, 580, 0.5f, 1.0f}, Color{0.1f, 0.07f, 0.05f, 0.78f}, "rounded");
  back->takesPresses = false;
  ef::GameObject& o = back->gameObject();
  ui::label(o, "IntroTitle", "How to run", {0, 215, 860, 90}, 64, Palette::gold, true);
  const char* lines[] = {"Steer with the stick.", "Barriers and turret shots hurt.", "Mud drains your health bar.",
                         "The finish is the arch at the far end."};
  float y = 105;
  for (const char* line : lines) {
    ui::label(o, "IntroLine", line, {0, y, 900, 80}, 46, Palette::cream);
    y -= 90;
  }
  ui::label(o, "IntroHint", "Push the stick to start!", {0, -240, 860, 60}, 40, Palette::sand, true);
  o.addComponent<CourseIntro>()->runner = runner;
}

}  // namespace

void buildSwordMaking(ef::World& w) {
  backgroundMusic(w);
  warmLighting(w, {55, -40, 0});
  // The character starts by the mould display, in its view (the first thing to do is to pick a
  // mould), facing the forge a few steps away. Back from a forge run (the run ends by loading
  // the smithy again, before the new scene clears the run's record), it stands by the rack
  // instead, turned to the new sword's place, which the rack's view frames.
  const GameManager& gm = GameManager::Instance();
  ef::Vec3 at = kSmithyStart, facing{0, kSmithyStartYaw, 0};
  if (gm.SwordType && gm.currentSwordNumber >= 1 && gm.currentSwordNumber <= 24) {
    at = rackReturnSpot(gm.currentSwordNumber);
    facing = {0, rackReturnYaw(gm.currentSwordNumber), 0};
  }
  PlayerRig rig = buildPlayer(w, at, facing);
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
  // The runner comes first: its follow camera stays the main one until the finish switches it off.
  PlayerRig rig = buildPlayer(w, {0, 0, 0}, {0, 0, 0});
  ef::GameObject* runner = rig.player;
  runner->setTag(game::tag::Player);
  if (auto* motor = runner->getComponent<ef::CharacterMotor>()) motor->moveSpeed = 4.5f;
  if (auto* follow = rig.camera->getComponent<ef::FollowCamera>()) {
    follow->distance = 6.2f;
    follow->height = 1.8f;
    follow->pitch = 22;
    // Bars and balls sweep past the camera all the time: it looks through them rather than
    // jumping in front of each one.
    follow->avoidWalls = false;
  }
  runner->addComponent<PlayerCollision>();
  // Limb targets the scene can pin hands and feet to; the course leaves them loose.
  auto* ik = runner->addComponent<IKControl>();
  ik->player = runner;
  ik->ikActive = false;
  ef::GameObject* points = prop::empty(w, "IKPoints", &runner->transform(), {0, 0, 0});
  ik->IKPoints.rightHand = prop::empty(w, "RightHandTarget", &points->transform(), {0.3f, 1.0f, 0.1f});
  ik->IKPoints.leftHand = prop::empty(w, "LeftHandTarget", &points->transform(), {-0.3f, 1.0f, 0.1f});
  ik->IKPoints.rightFoot = prop::empty(w, "RightFootTarget", &points->transform(), {0.1f, 0.05f, 0});
  ik->IKPoints.leftFoot = prop::empty(w, "LeftFootTarget", &points->transform(), {-0.1f, 0.05f, 0});

  CourseRig course = buildCourse(w, runner, Game_Controller::levelToPlay());
  PlayHud hud = buildPlayHud(w, PlayMode::Training);

  auto* gc = w.createObject("Game_Controller")->addComponent<Game_Controller>();
  gc->player = runner;
  gc->mainCamera = rig.camera;
  gc->LPlay = course.layouts;
  gc->levelPositions = course.starts;

  // The level's number and name, the countdown and the health bar at the top of the screen.
  ef::GameObject& h = *hud.hudRoot;
  int level = Game_Controller::levelToPlay();
  // A dark plate under the three labels: over a pale sky the cream and gold letters are hard
  // to read. It stays between the heart and pause buttons and above the health bar.
  ui::panel(h, "TopBack", {0, -156, 600, 236, 0.5f, 1.0f}, Color{0.1f, 0.07f, 0.05f, 0.6f}, "rounded")->takesPresses =
      false;
  ui::label(h, "LevelText", "Level " + std::to_string(level), {0, -90, 520, 100, 0.5f, 1.0f}, 62, Palette::cream, true);
  ui::label(h, "CourseName", courseLayout(level).title, {0, -160, 620, 60, 0.5f, 1.0f}, 40, Palette::sand, true);
  auto* timer = w.createObject("TimeHandler")->addComponent<TimeHandler>();
  timer->timer = ui::label(h, "timer", "00:59", {0, -230, 300, 80, 0.5f, 1.0f}, 52, Palette::gold, true);
  // Above the dim layer of the fail panel that follows the end of time (it is clear of the panel
  // itself), under the loading panel.
  ef::Image* banner = ui::panel(*hud.canvas, std::string(game::object::TimerPopup), {0, -445, 760, 170, 0.5f, 1.0f},
                                Color{0.1f, 0.07f, 0.05f, 0.82f}, "rounded");
  banner->takesPresses = false;
  banner->transform().setSiblingIndex(hud.controller->loading->transform().siblingIndex());
  // Between the health bar and the top of the fail panel that follows it, clear of both.
  ui::label(banner->gameObject(), "TimesUpText", "Time's up", {0, 0, 700, 150}, 92, Palette::gold, true);
  timer->timerPopup = &banner->gameObject();
  timer->timerPopup->setActive(false);

  ui::panel(h, "HealthFrame", {20, -310, 600, 58, 0.5f, 1.0f}, Color{0.1f, 0.07f, 0.05f, 0.7f}, "bar")->takesPresses =
      false;
  ef::Image* bar =
      ui::panel(h, std::string(game::object::HealthBar), {20, -310, 580, 40, 0.5f, 1.0f}, Palette::leaf, "bar");
  bar->takesPresses = false;
  bar->type = ef::ImageType::Filled;
  bar->fillMethod = ef::FillMethod::Horizontal;
  bar->setFillAmount(1);
  bar->gameObject().addComponent<HealthController>();
  ui::panel(h, "HealthIcon", {-300, -310, 84, 84, 0.5f, 1.0f}, Palette::brick, "heart")->takesPresses = false;
  mobileControls(h);

  // What the course plays by name.
  soundObject(w, game::sound::Hit, game::sounds::hit(), 0.9f);
  // The squelch goes on as long as the runner wades (PlayerCollision starts and stops it).
  soundObject(w, game::sound::Mud, game::sounds::mudSquelch(), 0.6f, true);
  // The lake's sea and wind, under the whole run.
  soundObject(w, game::sound::SeaAmbience, game::sounds::sea(), 0.4f, true)->playWhenEnabled = true;
  soundObject(w, game::sound::WindAmbience, game::sounds::wind(), 0.25f, true)->playWhenEnabled = true;
  soundObject(w, game::sound::Victory, game::sounds::victory(), 0.9f);

  auto* run = w.createObject("TrainingRun")->addComponent<TrainingRun>();
  run->runner = runner;
  run->fallHeight = kWaterHeight - 1.0f;  // under the water: off the course

  // The run's record: its time and stars on the win panel, its poses for the ghost of a best.
  ef::GameObject* start = course.starts[size_t(level - 1)].get();
  auto* recorder = run->gameObject().addComponent<GhostRecorder>();
  recorder->run = run;
  recorder->origin = start;
  for (RunResult* r : hud.results) {
    r->run = run;
    r->recorder = recorder;
    r->par = courseLayout(level).par;
  }
  auto* ghost = ghostFigure(w)->addComponent<Ghost>();
  ghost->run = run;
  ghost->origin = start;
  courseIntro(h, runner);

  // The goals' toast, and the outfits bought in the smithy.
  buildTrainingGoals(w, hud);
  w.createObject("SmithyUpgrades")->addComponent<SmithyUpgrades>()->items = runnerOutfits(w, *runner);

  // A cut scene the course's scripted endings can play.
  auto* cut = w.createObject("CutScene")->addComponent<CheckLevelCompletion>();
  ef::GameObject* cutObj = prop::empty(w, "cutScene", nullptr, {0, 0, 0});
  cutObj->setActive(false);
  cut->cutScene = cutObj;
}

std::vector<ef::SceneDef> buildList() {
  return {{std::string(game::scene::MainMenu), buildMainMenu},
          {std::string(game::scene::ModeSelection), buildModeSelection},
          {std::string(game::scene::LevelSelection), buildLevelSelection},
          {std::string(game::scene::SwordMaking), buildSwordMaking},
          {std::string(game::scene::Training), buildTraining}};
}

}  // namespace scenes
