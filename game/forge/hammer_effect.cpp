#include "game/forge/hammer_effect.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "game/state/game_manager.hpp"

namespace {

// Back and forth about local x by `degrees` from where the head is, at `speed` degrees a second.
void startSwing(ef::Transform& t, float degrees, float speed) {
  ef::tween::localSpin(t, ef::Axis::X, -degrees, speed)
      .relative()
      .speedBased()
      .ease(ef::Ease::Linear)
      .loops(-1, ef::LoopType::PingPong);
}

void stopSwing(ef::Component& c, const ef::Vec3& rest) {
  // Found, not made: this also runs while the world is being torn down.
  if (auto* tweens = c.world().findService<ef::Tweens>()) tweens->killTweensOf(c.gameObject());
  c.transform().setLocalEulerAngles(rest);
}

}  // namespace

// ---------------------------------------------------------------- HammerEffect

void HammerEffect::onEnable() {
  GameManager::Instance().isHammerPicked = true;
  startSwing(transform(), 20, 180);
}

void HammerEffect::onDisable() {
  GameManager::Instance().isHammerPicked = false;
  stopSwing(*this, {20, 0, 0});
}

// ---------------------------------------------------------------- HammerEffect1

void HammerEffect1::onEnable() { startSwing(transform(), 18, 100); }

void HammerEffect1::onDisable() { stopSwing(*this, {20, 270, 0}); }

// ---------------------------------------------------------------- Hammer

void Hammer::onEnable() {
  swing = ef::tween::rotate(transform(), {0, 0, 0}, 1).loops(-1, ef::LoopType::Restart);
  repeatCall("Burst", 1, 1, [this] {
    if (parti)
      parti->play();
    else
      ef::log::error("FORGE", "Hammer: '", name(), "' has no particle system");
  });
}

void Hammer::onDisable() {
  // Each switch-on starts its own swing and bursts; an old pair must not keep running beside it.
  swing.kill();
  cancelCall("Burst");
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* Hammer::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<Hammer>().add("parti", &Hammer::parti);
  return &table;
}
