#pragma once
// HandedLayout (on the object holding the on-screen controls): the stick and the look pad on
// the sides the player chose. As built the stick is on the left and the look pad on the right;
// with the stored setting "LeftHanded" on they swap, each mirrored across the screen's middle.
// It looks every frame, so a change in the settings panel moves them at once.
//
//   layout->stick, lookPad;  layout->swapped()   true while they are on the left-handed sides
//   fields for scripts: stick, lookPad, swapped

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"

class HandedLayout : public ef::Component {
 public:
  ef::Ref<ef::RectTransform> stick, lookPad;

  void start() override { update(); }
  void update() override;
  [[nodiscard]] bool swapped() const { return swapped_; }

  const ef::FieldTable* fields() const override;

 private:
  bool swapped_ = false;
};
