/*
 * Contacts, counting and the closing show are linked through shared state.
 * HitSword::onTriggerBegin() changes nothing on the bend point but startValue; BendSword::update()
 * then turns the blade segment, notices 0 and raises StraightSwordCounter in GameManager.
 * HitSword::update() polls that counter and calls finish(), whose tweens lead to showStep(), which
 * in turn schedules StopForge(). A missing scene object is logged and its step skipped, so the
 * later steps still run.
 */
#include "game/forge/bend_sword.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/tween/tween.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {
constexpr const char* kLog = "FORGE";
// ForgeGuide::update() compares the same counter with its own literal 4, so the two must change
// together.
constexpr int kStraightToFinish = 4;
constexpr float kShowSeconds = 1.0f;
constexpr float kSpinTarget = -150000.0f;  // far enough that the spin never visibly restarts
// One pass of the spin lasts 150000 / 130, about 1154 s, while StopForge() is called 4 s after it
// begins, when the sword has turned about 520 degrees.
constexpr float kSpinSpeed = 130.0f;       // degrees per second
constexpr float kStopAfter = 4.0f;
const ef::Vec3 kSwordShowPosition{0.251f, 0.5f, 0.9f};
const ef::Vec3 kSwordShowEuler{270, 180, 0};
const ef::Vec3 kCameraShowEuler{0, 180, 0};
}  // namespace

// ---------------------------------------------------------------- BendSword

void BendSword::update() {
  // Exactly 0: a bend stepped past 0 is still bent and never counts.
  if (startValue == 0 && !once) {
    once = true;
    // The counter is shared by the bend points, so each may add to it once; `once` stays set and
    // keeps later frames from counting this one again.
    game::addSaturated(GameManager::Instance().StraightSwordCounter, 1);
    // With the collider off, further swings cannot push the angle away from 0. A point without one
    // is still counted.
    if (auto* box = getComponent<ef::BoxCollider>())
      box->setEnabled(false);
    else
      ef::log::error(kLog, "BendSword '", name(), "' has no box collider to switch off");
    startValue = 0;
  }
  if (obj) {
    // Written every frame from startValue, so a local rotation set on the segment by other means
    // does not last.
    obj->transform().setLocalEulerAngles(ef::Vec3(0, 0, startValue));
  } else if (!missingLogged) {
    // Latched so that a missing segment is logged once and not every frame.
    missingLogged = true;
    ef::log::error(kLog, "BendSword '", name(), "' has no blade segment");
  }
}

// ---------------------------------------------------------------- HitSword

void HitSword::onTriggerBegin(ef::Collider& other) {
  if (!other.hasTag(game::tag::BendSword)) return;
  if (part)
    part->play();
  else
    ef::log::error(kLog, "HitSword '", name(), "' has no hit particles");
  world().service<ef::Vibration>().vibrate(10);
  game::playSound(world(), game::sound::SwordHit);
  // From 30 degrees at 10 per hit the angle goes 20, 10, 0 and the point counts; from 25 it goes
  // 15, 5, -5 and misses 0. startValue therefore has to be a whole multiple of decreaseValue, in
  // values a float subtracts exactly.
  if (auto* bend = other.getComponent<BendSword>()) bend->startValue = bend->startValue - bend->decreaseValue;
}

void HitSword::update() {
  if (GameManager::Instance().StraightSwordCounter < kStraightToFinish || once) return;
  // The counter stays at four or more afterwards, so without this flag finish() would start the
  // show again every frame.
  once = true;
  finish();
}

// The camera and sword tweens run side by side for the same second; the end of the sword's
// rotation, not the camera's, triggers showStep().
void HitSword::finish() {
  if (smr)
    smr->setMaterial(mat);
  else
    ef::log::error(kLog, "HitSword: no blade renderer for the finished look");
  if (mr)
    mr->setMaterials(mats);
  else
    ef::log::error(kLog, "HitSword: no sword renderer for the finished look");

  ToolsHandler* tools = ToolsHandler::Static;
  if (tools) {
    for (auto& h : tools->anvilHammers)
      if (h) h->setActive(false);
  } else {
    ef::log::error(kLog, "HitSword: no forge tools in this scene");
  }
  game::playSound(world(), game::sound::Victory);

  ef::GameObject* camera = Game_Controller::Static ? Game_Controller::Static->forgeCamera.get() : nullptr;
  if (camera) {
    int dye = _PlayerPrefs::GetDyeNumber();
    // Mould numbers start at 1 and the list at 0, so mould 3 takes entry 2. Without a matching
    // entry the camera stays where it is but still turns.
    if (tools && dye >= 1 && dye <= int(tools->finalCameraPosition.size()))
      ef::tween::move(camera->transform(), tools->finalCameraPosition[size_t(dye - 1)], kShowSeconds);
    else
      ef::log::error(kLog, "HitSword: no final camera position for mould ", dye);
    ef::tween::rotate(camera->transform(), kCameraShowEuler, kShowSeconds);
  } else {
    ef::log::error(kLog, "HitSword: no forge camera in this scene");
  }

  ef::GameObject* sword = SwordObjects::Static ? SwordObjects::Static->sword.get() : nullptr;
  if (sword) {
    ef::tween::move(sword->transform(), kSwordShowPosition, kShowSeconds);
    // The tween outlasts this call, so it holds a reference that is tested on completion instead
    // of a bare `this`.
    ef::Ref<HitSword> self(this);
    ef::tween::rotate(sword->transform(), kSwordShowEuler, kShowSeconds).onComplete([self] {
      if (self) self->showStep();
    });
  } else {
    // Without a sword to show the run must still end.
    ef::log::error(kLog, "HitSword: no sword to show");
    // The same delay as the tween it replaces, so the popup opens at the usual moment.
    callLater("ShowStep", kShowSeconds, [this] { showStep(); });
  }
}

void HitSword::showStep() {
  ToolsHandler* tools = ToolsHandler::Static;
  if (tools && tools->popup)
    tools->popup->setActive(true);
  else
    ef::log::error(kLog, "HitSword: no finished-sword popup");
  // No log for a missing sword here: finish() has already reported it.
  if (ef::GameObject* sword = SwordObjects::Static ? SwordObjects::Static->sword.get() : nullptr)
    ef::tween::localSpin(sword->transform(), ef::Axis::Y, kSpinTarget, kSpinSpeed)
        .speedBased()
        .ease(ef::Ease::Linear)
        .loops(-1, ef::LoopType::Restart);
  // The handler is looked up when the delay ends, not captured now. StopForge() reloads the scene,
  // which is what ends the endless spin.
  callLater("StopForge", kStopAfter, [] {
    if (ForgeHandler::Static)
      ForgeHandler::Static->StopForge();
    else
      ef::log::error(kLog, "HitSword: no forge controller to end the run");
  });
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* BendSword::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<BendSword>()
                                          .add("obj", &BendSword::obj)
                                          .add("startValue", &BendSword::startValue)
                                          .add("decreaseValue", &BendSword::decreaseValue)
                                          .add("once", &BendSword::once);
  return &table;
}

const ef::FieldTable* HitSword::fields() const {
  // Built on the first call and shared by all instances. The materials are not listed, so scripts
  // reading this table do not see them.
  static const ef::FieldTable table = ef::FieldTable::of<HitSword>()
                                          .add("part", &HitSword::part)
                                          .add("smr", &HitSword::smr)
                                          .add("mr", &HitSword::mr)
                                          .add("once", &HitSword::once);
  return &table;
}
