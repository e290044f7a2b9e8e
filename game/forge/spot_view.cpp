/*
 * Eases a camera between the pose it already has this frame and a fixed viewpoint. The zone test
 * picks a target of 0 or 1, a stored weight moves toward it at a steady rate, and a smoothed copy
 * of that weight blends position and rotation.
 */
#include "game/forge/spot_view.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "game/fx/comfort.hpp"

bool SpotView::inView() const {
  if (!player || !player->activeInScene() || (station && station->activeInScene())) return false;
  ef::Vec3 p = player->transform().position();
  return glm::length(ef::Vec2(p.x - spot.x, p.z - spot.z)) <= radius;
}

void SpotView::afterMotion() {
  if (!camera || !camera->activeInScene()) return;
  float want = inView() ? 1.0f : 0.0f;
  float dt = world().time().deltaTime();
  // The scene opens in its view without a glide; with less motion asked for it cuts.
  if (weight_ < 0 || game::reducedMotion() || seconds <= 0)
    weight_ = want;
  else if (dt > 0)
    weight_ = want > weight_ ? std::min(want, weight_ + dt / seconds) : std::max(want, weight_ - dt / seconds);
  if (weight_ <= 0) return;
  // Smoothstep gives a soft start and stop: weight 0.25 becomes 0.0625 * 2.5, about 0.16.
  float s = weight_ * weight_ * (3 - 2 * weight_);
  ef::Transform& t = camera->transform();
  ef::Quat look = ef::lookRotation(lookAt - eye, ef::kUp);
  // The blend starts from the pose set earlier this frame; without a fresh one each frame it would
  // creep to `eye` even at a constant weight.
  t.setPositionAndRotation(glm::mix(t.position(), eye, s), glm::normalize(glm::slerp(t.rotation(), look, s)));
}

const ef::FieldTable* SpotView::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<SpotView>()
                                          .add("radius", &SpotView::radius)
                                          .add("seconds", &SpotView::seconds)
                                          .add("weight", [](const SpotView& v) { return std::max(0.0f, v.weight_); })
                                          .add("inView", [](const SpotView& v) { return v.inView(); });
  return &table;
}
