/*
 * Eases a panel to its resting place from an offset position. wake stores the resting place,
 * enabling applies the offset through OpenWindow, and update shrinks it frame by frame.
 * startingPosition is the live position rather than a fixed start, while anchoredPosition holds
 * the target.
 */
#include "game/fx/ui_slide_in.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "game/fx/comfort.hpp"

void UISlideIn::wake() {
  rectObject = getComponent<ef::RectTransform>();
  if (!rectObject) {
    ef::log::error("FX", "UISlideIn '", name(), "' is not a screen panel");
    return;
  }
  // The resting place is read once, here, so moving the rect later does not change where the slide
  // ends.
  anchoredPosition = startingPosition = rectObject->anchoredPosition;
}

void UISlideIn::onEnable() { OpenWindow(); }

ef::Vec2 UISlideIn::screenSize() const {
  // The panel moves in canvas units; a screen's worth of them, not of pixels.
  if (const ef::Canvas* c = rectObject ? rectObject->canvas() : nullptr) return c->size();
  const ef::Screen& s = world().screen();
  return {float(s.width), float(s.height)};
}

void UISlideIn::OpenWindow() {
  if (!rectObject) return;
  // Less motion: the panel glides in from a tenth of a screen away, not from off the screen.
  ef::Vec2 screen = screenSize() * (game::reducedMotion() ? 0.1f : 1.0f);
  // The offset adds to the live position: with full motion, a panel reopened 300 units below rest
  // on a 1080-high canvas starts 1380 below.
  switch (slideType) {
    case SlideType::FromBottom: startingPosition.y -= screen.y; break;
    case SlideType::FromTop: startingPosition.y += screen.y; break;
    case SlideType::FromLeft: startingPosition.x -= screen.x; break;
    case SlideType::FromRight: startingPosition.x += screen.x; break;
  }
  place();
}

void UISlideIn::update() {
  if (!rectObject) return;
  // Only the sliding axis is eased. With smooth 0.2 the share is 0.2 * 0.2 * (3 - 0.4) = 0.104, so
  // 1000 units left become 896.
  if (slideType == SlideType::FromLeft || slideType == SlideType::FromRight)
    startingPosition.x = ef::smoothStep(startingPosition.x, anchoredPosition.x, smooth);
  else
    startingPosition.y = ef::smoothStep(startingPosition.y, anchoredPosition.y, smooth);
  place();
}

// Has no null check of its own; callers test rectObject first.
void UISlideIn::place() { rectObject->anchoredPosition = startingPosition; }

const ef::OperationTable* UISlideIn::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<UISlideIn>().add("OpenWindow", &UISlideIn::OpenWindow);
  return &table;
}

const ef::FieldTable* UISlideIn::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<UISlideIn>()
                                          .add("slideType", &UISlideIn::slideType)
                                          .add("smooth", &UISlideIn::smooth)
                                          .add("rectObject", &UISlideIn::rectObject);
  return &table;
}
