/*
 * Turns finger positions and motion into virtual axis values on the Input service. Both controls
 * keep a held flag and the last value: press and drag update and publish it, while release, cancel
 * and disable all go through reset(), which returns the axes to 0.
 */
#include "engine/ui/on_screen_controls.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/canvas.hpp"

namespace ef {

// ---------------------------------------------------------------- Joystick

void Joystick::uiPress(const UiPointerEvent& e) {
  held_ = true;
  follow(e.position);
}

void Joystick::uiDrag(const UiPointerEvent& e) {
  if (held_) follow(e.position);
}

void Joystick::follow(Vec2 screenPoint) {
  UiLayout l = uiLayoutOf(gameObject());
  std::optional<Vec2> local = l.fromScreen(screenPoint);
  // With a 200 x 200 rect the radius is 100, so a finger 150 to the right gives 1.5, is cut to (1,
  // 0) and moves the knob 100 units at handleRange 1.
  float radius = 0.5f * std::min(l.rect.width, l.rect.height);
  if (!local || radius <= 0) return;
  Vec2 v = (*local - l.rect.center()) / radius;
  float len = glm::length(v);
  if (len > 1) v /= len;
  if (len < deadZone) v = Vec2(0);
  value_ = v;
  if (RectTransform* knob = handle.get()) knob->anchoredPosition = v * radius * handleRange;
  publish();
}

void Joystick::reset() {
  // An idle control publishes nothing, so disabling it leaves axis values written by others alone.
  bool wasLive = held_ || value_ != Vec2(0);
  held_ = false;
  value_ = Vec2(0);
  if (RectTransform* knob = handle.get()) knob->anchoredPosition = Vec2(0);
  if (wasLive) publish();
}

void Joystick::publish() {
  Input& in = world().service<Input>();
  in.setVirtualAxis(horizontalAxis, value_.x);
  in.setVirtualAxis(verticalAxis, value_.y);
}

// ---------------------------------------------------------------- LookArea

void LookArea::uiPress(const UiPointerEvent& /*e*/) {
  held_ = true;
  value_ = Vec2(0);
  publish();
}

void LookArea::uiDrag(const UiPointerEvent& e) {
  if (!held_) return;
  // Dividing by the scale makes the speed independent of resolution: 20 pixels at scale 2 and
  // sensitivity 0.05 give 0.5.
  float s = canvasScaleFactor(world().screen());
  value_ = s > 0 ? e.delta / s * sensitivity : Vec2(0);
  publish();
}

void LookArea::reset() {
  bool wasLive = held_ || value_ != Vec2(0);
  held_ = false;
  value_ = Vec2(0);
  if (wasLive) publish();
}

void LookArea::publish() {
  Input& in = world().service<Input>();
  in.setVirtualAxis(xAxis, value_.x);
  in.setVirtualAxis(yAxis, value_.y);
}

}  // namespace ef
