#include "game/forge/forge_shake.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/fx/comfort.hpp"

void ForgeShake::kick(float metres) {
  // The player asked for less motion: the camera holds still.
  if (game::reducedMotion()) return;
  amplitude_ = std::max(amplitude_, metres);
}

void ForgeShake::update() {
  // Back where the tweens left it before anything this frame moves it.
  if (camera && applied_ != ef::Vec3(0)) camera->transform().setPosition(camera->transform().position() - applied_);
  applied_ = ef::Vec3(0);
}

void ForgeShake::afterMotion() {
  if (!camera || amplitude_ <= 0) return;
  float dt = world().time().deltaTime();
  phase_ += dt;
  const ef::Transform& t = camera->transform();
  // Two quick sines, not random numbers: the game's numbers decide the stones.
  applied_ =
      t.right() * (amplitude_ * std::sin(phase_ * 61.0f)) + t.up() * (amplitude_ * std::sin(phase_ * 47.0f + 1.3f));
  camera->transform().setPosition(t.position() + applied_);
  amplitude_ = std::max(0.0f, amplitude_ - dt * 0.11f);
}

// A bend struck: any bend point's angle changes (every hit takes its step off).
void StrikeShake::update() {
  float sum = 0;
  for (auto& b : bends)
    if (b) sum += b->startValue;
  if (seen_ && sum != last_ && ForgeShake::Static) ForgeShake::Static->kick(0.012f);
  seen_ = true;
  last_ = sum;
}

void ShakeWhenMade::start() {
  if (ForgeShake::Static) ForgeShake::Static->kick(0.028f);
}
