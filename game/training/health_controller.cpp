/*
 * Lowers and reports the fill of the image on its own object. No separate health value is kept:
 * the fill amount is the health, so whatever else sets it changes the health too. Reads and drains
 * both go through filling(), which finds the image on demand.
 */
#include "game/training/health_controller.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"

void HealthController::start() { filling_ = getComponent<ef::Image>(); }

ef::Image* HealthController::filling() const {
  // A drain can arrive before the bar's own start in the frame it wakes.
  if (!filling_) filling_ = getComponent<ef::Image>();
  return filling_.get();
}

float HealthController::fill() const {
  ef::Image* img = filling();
  // A missing image reads the same as an empty bar.
  return img ? img->fillAmount() : 0.0f;
}

void HealthController::DecreaseHealth() { decreaseBy(kMudDrain); }

void HealthController::decreaseBy(float amount) {
  ef::Image* img = filling();
  if (!img) {
    ef::log::error("GAME", "HealthController: '", name(), "' has no image to fill");
    return;
  }
  // The amount is not checked here, so a negative one asks for a higher fill. At 0.006 a call, a
  // full bar lasts about 167 mud drains.
  img->setFillAmount(img->fillAmount() - amount);
}

const ef::OperationTable* HealthController::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<HealthController>().add("DecreaseHealth", &HealthController::DecreaseHealth);
  return &table;
}

const ef::FieldTable* HealthController::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<HealthController>()
          .add("Static", [](const HealthController& h) { return HealthController::Static.in(h.world()); })
          .add("fill", [](const HealthController& h) { return h.fill(); })
          // The bar's image, read as what it shows: its fill amount.
          .add("filling", [](const HealthController& h) { return h.fill(); });
  return &table;
}
