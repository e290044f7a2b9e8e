#pragma once
// Slider: a horizontal track whose value (0..1) follows the finger along its rect, from the
// press and while dragged. Each change runs the bound operation with the value in whole
// percent (as scenes bind "BtnMusicVolume"), then onChanged; a value written from outside (a
// script's `set field`) is taken up the same way in the next frame. The fill image, if any,
// shows the value as its fill amount, and the handle sits at the value along the track.
//
//   slider->bind(target, "BtnMusicVolume")   target: any component with an int operation
//   slider->value, steps (0: any value; n: n equal steps), interactable, fill, handle, onChanged
//   slider->setValue(v)      moves it without running the operation (showing a stored value)
//   slider->percent()        round(value x 100)
//   fields for scripts: value, interactable
//
// It takes presses over its own rect, like the on-screen stick (no raycast graphic needed).

#include <functional>
#include <string>

#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer_target.hpp"
#include "engine/ui/rect_transform.hpp"

namespace ef {

class Slider : public PointerTarget {
 public:
  float value = 1;
  int steps = 0;
  bool interactable = true;
  Ref<Component> target;
  std::string operation;
  Ref<Image> fill;
  Ref<RectTransform> handle;
  std::function<void(float)> onChanged;

  void bind(Component* targetComponent, std::string op);
  void setValue(float v);
  [[nodiscard]] int percent() const;

  [[nodiscard]] bool takesPressesItself() const override { return true; }
  void uiPress(const UiPointerEvent& e) override { follow(e.position); }
  void uiDrag(const UiPointerEvent& e) override { follow(e.position); }
  void start() override;
  void update() override;
  const FieldTable* fields() const override;

 private:
  void follow(Vec2 screenPoint);
  void changed();
  void show();
  [[nodiscard]] float snapped(float v) const;

  float shown_ = -1;  // the value last shown and told
};

}  // namespace ef
