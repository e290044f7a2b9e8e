#pragma once
// A small course for the training components: a floor, the runner (the humanoid with a
// PlayerCollision), the health bar, the gameplay controller with its nine panels and the
// interface canvas, the level set-up's player and main camera, and the sound objects the
// hazards play. Steps are physics steps of 0.02 s (one frame each).
//
//   block(name, tag, centre, size, trigger)   a static box
//   steps(n), seconds(s)                        run n physics steps / s seconds of them
//   fill() / setFill(f)                         the health bar

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/character/character_health.hpp"
#include "engine/character/humanoid.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/training/health_controller.hpp"
#include "game/training/player_collision.hpp"
#include "tests/support/test_support.hpp"

namespace training_test {

using namespace ef;

inline constexpr float kStep = 0.02f;

class TrainingTest : public testing_support::WorldTest {
 protected:
  GameObject* runner = nullptr;
  PlayerCollision* hazards = nullptr;
  CharacterHealth* health = nullptr;
  HealthController* bar = nullptr;
  GamePlayScript* controller = nullptr;
  Canvas* canvas = nullptr;
  GameObject* camera = nullptr;

  void SetUp() override {
    processInstances().reset();
    world.makeCurrent();
    block("Floor", "", {0, -0.5f, 0}, {60, 1, 60});
    for (auto name : {game::sound::Hit, game::sound::Mud, game::sound::Victory})
      world.createObject(std::string(name))->addComponent<AudioSource>();

    world.beginBuild();
    canvas = uiCreateCanvas(world, "Canvas");
    controller = canvas->gameObject().addComponent<GamePlayScript>();
    controller->canvas = &canvas->gameObject();
    for (int i = 0; i < 9; ++i) {
      GameObject* p = world.createObject("Panel" + std::to_string(i), &canvas->gameObject().transform());
      p->setActive(false);
      controller->popups.emplace_back(p);
    }
    GameObject* zero = world.createObject("ZeroAlphaImage", &canvas->gameObject().transform());
    zero->setActive(false);
    controller->ZeroAlphaImage = zero;
    GameObject* barObj = world.createObject(std::string(game::object::HealthBar), &canvas->gameObject().transform());
    barObj->addComponent<Image>();
    bar = barObj->addComponent<HealthController>();

    HumanoidLook look;
    look.name = "Player";
    runner = buildHumanoid(world, look);
    runner->setTag(game::tag::Player);
    hazards = runner->addComponent<PlayerCollision>();
    health = runner->getComponent<CharacterHealth>();
    camera = world.createObject("Camera");
    camera->transform().setPosition({0, 3, -6});
    auto* cam = camera->addComponent<Camera>();
    cam->isMain = true;
    auto* gc = world.createObject("Game_Controller")->addComponent<Game_Controller>();
    gc->player = runner;
    gc->mainCamera = camera;
    world.endBuild();
    steps(1);
  }

  GameObject* block(const std::string& name, std::string_view tag, Vec3 centre, Vec3 size, bool trigger = false) {
    GameObject* o = world.createObject(name);
    o->transform().setPosition(centre);
    o->transform().setLocalScale(size);
    o->addComponent<BoxCollider>()->setTrigger(trigger);
    if (!tag.empty()) o->setTag(tag);
    return o;
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  void seconds(double s) { steps(int(s / kStep + 0.5)); }

  [[nodiscard]] float fill() const { return bar->fill(); }
  void setFill(float f) { bar->filling()->setFillAmount(f); }
  [[nodiscard]] int fails() { return world.service<Vibration>().count(); }
};

}  // namespace training_test
