/*
 * Gives menu objects their idle motion in three ways: endless tweens set up once in start, a
 * blinking routine, and scrollers that move a little each frame. The tweens pass their amounts
 * through reach(), so the reduced motion setting is read at start and a later change does not
 * alter a running loop. bgScrollling writes to a material that other renderers may share, which is
 * why it saves and restores the offset.
 */
#include "game/fx/menu_effects.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/fx/comfort.hpp"
#include "game/names.hpp"

namespace {

constexpr int kForever = -1;
constexpr int kParticleSortingOrder = 50;

// Logs and returns null when there is no renderer or no material, so the caller must test the
// result.
std::shared_ptr<ef::Material> sharedMaterialOf(const ef::Component& c) {
  auto* r = c.getComponent<ef::Renderer>();
  std::shared_ptr<ef::Material> m = r ? r->sharedMaterial() : nullptr;
  if (!m) ef::log::error("FX", "bgScrollling '", c.name(), "' has no renderer with a material");
  return m;
}

// With less motion asked for, each effect moves a quarter as far (or pulses that much less).
float reach(float full) { return game::reducedMotion() ? full * 0.25f : full; }

}  // namespace

void ArrowEffect::start() {
  // Speed based, so 0.1 is a rate: from a scale of 1, the full 0.02 takes 0.2 s each way.
  ef::tween::scaleX(transform(), 1.0f - reach(0.02f), 0.1f)
      .speedBased()
      .ease(ef::Ease::Linear)
      .loops(kForever, ef::LoopType::PingPong);
}

void BlinkEffect::start() {
  if (!lightObject) {
    ef::log::error("FX", "BlinkEffect '", name(), "' has no light object");
    return;
  }
  startRoutine(blink());
}

ef::Routine BlinkEffect::blink() {
  for (;;) {
    // Tested again after every wait, as the object may be gone by then.
    if (lightObject) lightObject->setActive(true);
    co_await ef::wait(0.5);
    if (lightObject) lightObject->setActive(false);
    co_await ef::wait(0.5);
  }
}

const ef::FieldTable* BlinkEffect::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<BlinkEffect>().add("lightObject", &BlinkEffect::lightObject);
  return &table;
}

void ButtonEffect::start() {
  // The first turn puts the object at one end of the swing. Starting from z 0 it goes from 5 to
  // -5, 10 degrees at 45 a second, about 0.22 s; with reduced motion 2.5 degrees at 11.25 take the
  // same time.
  transform().rotate(ef::Vec3(0, 0, reach(5)), ef::Space::Local);
  ef::Vec3 e = transform().eulerAngles();
  ef::tween::rotate(transform(), ef::Vec3(e.x, e.y, -reach(5)), reach(45))
      .speedBased()
      .ease(ef::Ease::Linear)
      .loops(kForever, ef::LoopType::PingPong);
}

void DownArrowEffect::start() {
  // Read once, so the loop stays tied to where the object stood at start.
  ef::Vec3 p = transform().position();
  ef::tween::move(transform(), ef::Vec3(p.x, p.y - reach(0.2f), 0), 0.5f)
      .ease(ef::Ease::OutSine)
      .loops(kForever, ef::LoopType::PingPong);
}

void LeftArrowEffect::start() {
  ef::Vec3 p = transform().position();
  ef::tween::move(transform(), ef::Vec3(p.x + reach(0.2f), p.y, 0), 0.5f)
      .ease(ef::Ease::OutSine)
      .loops(kForever, ef::LoopType::PingPong);
}

void ScaleBtnEffect::start() {
  // Less motion: a slow swell instead of the springy bounce.
  float to = 1.0f + reach(0.1f);
  // With reduced motion the target is 1.025 over 1 s instead of 1.1 over 0.5 s.
  ef::tween::scaleXY(transform(), ef::Vec2(to, to), game::reducedMotion() ? 1.0f : 0.5f)
      .ease(game::reducedMotion() ? ef::Ease::InOutSine : ef::Ease::OutElastic)
      .loops(kForever, ef::LoopType::PingPong);
}

void ScrollScript::update() {
  // Scaling by frame time keeps the pace independent of frame rate: the defaults move -3 units a
  // second in x, so -0.06 in a 0.02 s frame.
  float dt = world().time().deltaTime();
  transform().translate(ef::Vec3(speed.x * direction.x * dt, speed.y * direction.y * dt, 0), ef::Space::Local);
}

void bgScrollling::start() {
  if (std::shared_ptr<ef::Material> m = sharedMaterialOf(*this)) {
    // Must be read before update() first overwrites it.
    savedOffset = m->textureOffset(ef::Material::kMainTex);
    saved = true;
  }
  for (std::string_view name : {game::object::Collision, game::object::Partical1}) {
    ef::GameObject* obj = world().find(name);
    auto* ps = obj ? obj->getComponent<ef::ParticleSystem>() : nullptr;
    if (!ps) {
      ef::log::error("FX", "bgScrollling: no particle object '", name, "' in this scene");
      // One missing object does not keep the other from playing.
      continue;
    }
    ps->sortingOrder = kParticleSortingOrder;
    ps->play();
  }
}

void bgScrollling::update() {
  auto* r = getComponent<ef::Renderer>();
  std::shared_ptr<ef::Material> m = r ? r->sharedMaterial() : nullptr;
  if (!m) return;
  // Wrapped in double precision: game time grows without end.
  double widths = world().time().time() * double(speed);
  // Speed 0.1 at 25 s gives 2.5 widths and an offset of 0.5. Since floor rounds down, a negative
  // speed works too: -0.3 widths become 0.7.
  float u = float(widths - std::floor(widths));
  // Rounding to float can lift a value just under 1 to exactly 1, outside the range.
  if (u >= 1.0f) u = 0.0f;
  m->setTextureOffset(ef::Material::kMainTex, ef::Vec2(u, 0));
}

void bgScrollling::onDisable() {
  // Only an offset it found can be put back (a component disabled before it ever started
  // found none).
  if (!saved) return;
  auto* r = getComponent<ef::Renderer>();
  if (std::shared_ptr<ef::Material> m = r ? r->sharedMaterial() : nullptr)
    m->setTextureOffset(ef::Material::kMainTex, savedOffset);
}

const ef::FieldTable* bgScrollling::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<bgScrollling>().add("speed", &bgScrollling::speed);
  return &table;
}
