/*
 * Three per-frame watchers turn the state of the run into camera and scene effects. They share no
 * state with each other: each polls GameManager, the melt or the card and acts on what it finds.
 */
#include "game/forge/forge_views.hpp"

#include <algorithm>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/tween/tween.hpp"
#include "game/forge/forge_shake.hpp"
#include "game/forge/melting.hpp"
#include "game/fx/palette.hpp"
#include "game/state/game_manager.hpp"

void ForgeLens::update() {
  if (!camera) return;
  const GameManager& gm = GameManager::Instance();
  // The wide view needs a set SwordType and a melt that is not yet molten; without a melt the lens
  // heads for normal.
  float want = gm.SwordType && melt && !melt->molten() ? bowlView : normal;
  float step = 40 * world().time().deltaTime();
  float now = camera->fieldOfView;
  // The min and max stop the lens exactly at its goal: 60 to 90 takes 0.75 s.
  camera->fieldOfView = now < want ? std::min(want, now + step) : std::max(want, now - step);
}

void AnvilAway::update() {
  if (done_ || !anvil || GameManager::Instance().StraightSwordCounter < 4) return;
  // Set before the tween starts, so later frames cannot start a second one.
  done_ = true;
  ef::Ref<ef::GameObject> a = anvil;
  ef::tween::move(anvil->transform(), anvil->transform().position() - ef::Vec3(0, 0.9f, 0), 0.7f)
      .ease(ef::Ease::InQuad)
      .onComplete([a] {
        if (a) a->setActive(false);
      });
}

void GradeBurst::update() {
  bool up = card && card->activeInScene();
  // Acts only on the change from hidden to shown; hiding the card arms it again.
  if (up && !shown_) {
    const std::string grade = GameManager::Instance().SwordType.value_or("");
    ef::Color c = game::gradeColor(grade);
    for (auto* ps : {burst.get(), glow.get()}) {
      if (!ps) continue;
      ps->startColor = ef::MinMaxColor(c, ef::Color{c.r * 0.85f, c.g * 0.85f, c.b * 0.85f, 0.95f});
      ps->play();
    }
    if (ForgeShake::Static) ForgeShake::Static->kick(0.015f);
  }
  shown_ = up;
}
