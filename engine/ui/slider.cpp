/*
 * Turns finger positions and outside writes into snapped values and sends both through changed(),
 * which updates the visuals before telling anyone. shown_ holds the last value announced, so
 * comparing against it keeps one change from being reported twice.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"

namespace ef {

void Slider::bind(Component* targetComponent, std::string op) {
  target = targetComponent;
  operation = std::move(op);
}

float Slider::snapped(float v) const {
  v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  // With 4 steps, 0.6 becomes round(2.4) / 4 = 0.5.
  return steps > 0 ? std::round(v * float(steps)) / float(steps) : v;
}

int Slider::percent() const { return int(std::lround(value * 100.0f)); }

void Slider::setValue(float v) {
  value = snapped(v);
  // Matching shown_ here keeps update() from taking this as a change and running the operation.
  shown_ = value;
  show();
}

void Slider::start() {
  value = snapped(value);
  shown_ = value;
  show();
}

void Slider::follow(Vec2 screenPoint) {
  if (!interactable || !groupStateOf(gameObject()).interactable) return;
  UiLayout l = uiLayoutOf(gameObject());
  std::optional<Vec2> local = l.fromScreen(screenPoint);
  if (!local || l.rect.width <= 0) return;
  // On a rect from -200 with width 400, local x 100 gives 0.75; points past either end clamp.
  value = snapped((local->x - l.rect.x) / l.rect.width);
  if (value != shown_) changed();
}

void Slider::update() {
  float v = snapped(value);
  if (v != value || v != shown_) {
    value = v;
    changed();
  }
}

void Slider::changed() {
  shown_ = value;
  show();
  // The operation may destroy this slider, so self is tested before onChanged is read.
  Ref<Slider> self(this);
  if (!operation.empty()) {
    if (Component* t = target.get()) {
      if (!t->invokeOperation(operation, std::to_string(percent())))
        log::warn("UI", "slider '", name(), "': '", t->name(), "' has no operation '", operation, "'");
    }
  }
  if (self && onChanged) onChanged(value);
}

void Slider::show() {
  if (Image* f = fill.get()) f->setFillAmount(value);
  if (RectTransform* h = handle.get()) {
    // The handle's anchors run along the track: its centre at the value.
    h->setAnchors({value, 0.5f}, {value, 0.5f});
    h->anchoredPosition = {0, 0};
  }
}

const FieldTable* Slider::fields() const {
  static const FieldTable table =
      FieldTable::of<Slider>().add("value", &Slider::value).add("interactable", &Slider::interactable);
  return &table;
}

}  // namespace ef
