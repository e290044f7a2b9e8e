#include "game/forge/station_progress.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/melting.hpp"
#include "game/state/game_manager.hpp"

namespace {

using Stage = StationProgress::Stage;

constexpr const char* kCaptions[4] = {"", "Melting", "Pouring", "Bends left: 4"};
// The melting bar stands in front of the crucible, in the bowl view; the others follow the
// camera (below).
const ef::Vec3 kMeltingSpot{0, 0.47f, -0.6f};
// 600 canvas units make the melting bar a fifth of a metre long; the bars that hang in front
// of the camera are smaller, as they are nearer.
constexpr float kScales[4] = {0.00033f, 0.00033f, 0.00022f, 0.00022f};

bool shownNow(const ef::Ref<ef::GameObject>& obj) { return obj && obj->activeInScene(); }

}  // namespace

void StationProgress::update() {
  Stage now = stage();
  if (now != shown_) {
    shown_ = now;
    held_ = 0;
    if (bar) bar->setActive(now != Stage::None);
    if (caption) caption->text = kCaptions[int(now)];
    if (bar) {
      bar->transform().setLocalScale(ef::Vec3(kScales[int(now)]));
      if (now == Stage::Melting) bar->transform().setPosition(kMeltingSpot);
    }
  }
  if (now == Stage::None || !fill) return;
  if (now != Stage::Melting && camera && bar) {
    // The pouring view moves in as the crucible tilts, and the crucible and the mould post
    // stand where a fixed gauge would be; on the anvil the hammer sweeps the blade's sides.
    // These hang in the top of the view, under the buttons and clear of the work, wherever
    // the camera is.
    const ef::Transform& t = camera->transform();
    bar->transform().setPosition(t.position() + t.forward() * 0.7f + t.up() * 0.30f);
  }
  held_ = melt && melt->held() ? held_ + world().time().deltaTime() : 0;
  fill->setFillAmount(progress(now));
  if (now == Stage::Bending && caption) caption->text = "Bends left: " + std::to_string(bendsLeft());
}

StationProgress::Stage StationProgress::stage() const {
  const GameManager& gm = GameManager::Instance();
  // The bend points come out once the sword lies on the anvil.
  if (sword && !sword->colliders.empty() && shownNow(sword->colliders[0]))
    return gm.StraightSwordCounter < 4 ? Stage::Bending : Stage::None;
  if (!melt || !gm.startMelting) return Stage::None;
  if (!melt->molten()) return Stage::Melting;
  if (!melt->filled()) return Stage::Pouring;
  return Stage::None;
}

int StationProgress::bendsLeft() const {
  int left = 0;
  for (const auto& c : sword->colliders) {
    const BendSword* b = c ? c->getComponent<BendSword>() : nullptr;
    if (b && !b->straight()) ++left;
  }
  // The counter is a field scripts may set to anything.
  return std::min(left, 4 - std::clamp(GameManager::Instance().StraightSwordCounter, 0, 4));
}

float StationProgress::liquidScale() const {
  ef::GameObject* liquid = melt ? melt->liquid.get() : nullptr;
  return liquid ? liquid->transform().localScale().x : 0;
}

float StationProgress::progress(Stage s) {
  switch (s) {
    case Stage::Melting: {
      // 1.2 s of holding, then the metal fills the crucible by itself.
      float grown = std::clamp((liquidScale() - 0.05f) / 0.95f, 0.0f, 1.0f);
      if (grown > 0.01f) return 0.6f + 0.4f * grown;
      return 0.6f * std::min(1.0f, held_ / 1.2f);
    }
    case Stage::Pouring: {
      // 2 s of holding (the tilt and the first pour), then the crucible drains.
      float drained = std::clamp(1.0f - liquidScale(), 0.0f, 1.0f);
      if (drained > 0.01f) return 0.65f + 0.35f * drained;
      return 0.65f * std::min(1.0f, held_ / 2.0f);
    }
    case Stage::Bending: {
      float straight = 0;
      for (size_t i = 0; i < sword->colliders.size(); ++i) {
        const BendSword* b = sword->colliders[i] ? sword->colliders[i]->getComponent<BendSword>() : nullptr;
        if (!b) continue;
        if (starts_.size() <= i) starts_.resize(i + 1, 0);
        if (starts_[i] == 0) starts_[i] = std::abs(b->startValue);
        float left = starts_[i] > 0 ? std::abs(b->startValue) / starts_[i] : 0;
        straight += b->straight() ? 1 : std::clamp(1 - left, 0.0f, 0.95f);
      }
      return straight / float(std::max<size_t>(1, sword->colliders.size()));
    }
    case Stage::None: break;
  }
  return 0;
}
