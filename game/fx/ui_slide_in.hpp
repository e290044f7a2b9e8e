#pragma once
// UISlideIn (on a screen panel): each time the panel is switched on it jumps one screen away
// toward the edge `slideType` names and then, every frame, covers the share
// SmoothStep(0, 1, smooth) of the distance still left to its resting place (so the slide's
// speed follows the frame rate). Switching it on again before it has settled adds one more
// screen to wherever it is. The screen is measured in the panel's canvas units, so a slide
// starts off screen at any window size.
//
//   panel->OpenWindow()    the switch-on jump, also an operation
//   smooth 0: it never leaves its off-screen start; smooth 1: it is home on the first frame
//   fields for scripts: slideType (as a number), smooth, rectObject (its object's name)

#include "engine/core/component.hpp"
#include "engine/ui/rect_transform.hpp"

enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

class UISlideIn : public ef::Component {
 public:
  SlideType slideType = SlideType::FromBottom;
  float smooth = 0.2f;

  void wake() override;
  void onEnable() override;
  void update() override;

  void OpenWindow();

  [[nodiscard]] ef::Vec2 restingPosition() const { return anchoredPosition; }

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;

 private:
  [[nodiscard]] ef::Vec2 screenSize() const;
  void place();

  ef::Ref<ef::RectTransform> rectObject;
  ef::Vec2 anchoredPosition{0};
  ef::Vec2 startingPosition{0};
};
