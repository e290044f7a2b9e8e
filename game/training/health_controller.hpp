#pragma once
// HealthController: the health bar of the training interface (a scene singleton on the bar's
// filled image). The image's fill, 0 (empty) to 1 (full), is the health the player sees; the
// starting fill is the scene's.
//
//   HealthController::Static->DecreaseHealth()   the mud's drain: 0.006 less (never below 0)
//   HealthController::Static->decreaseBy(f)       any other loss, f of the whole bar
//   HealthController::Static->fill()              what the bar shows now
//   fields for scripts: Static (the published bar's object), fill, and filling (the bar's image,
//   read as its fill amount); operation DecreaseHealth

#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"
#include "engine/ui/graphic.hpp"

class HealthController : public ef::Singleton<HealthController> {
 public:
  static constexpr float kMudDrain = 0.006f;

  void start() override;
  void DecreaseHealth();
  void decreaseBy(float amount);
  [[nodiscard]] float fill() const;
  [[nodiscard]] ef::Image* filling() const;

  const ef::FieldTable* fields() const override;
  const ef::OperationTable* operations() const override;

 private:
  mutable ef::Ref<ef::Image> filling_;
};
