#pragma once
// PointerTarget: a UI component that takes presses (buttons, the on-screen stick, the look
// area). The UI system gives a press to the nearest enabled PointerTarget on the element hit or
// above it, then reports the drag every frame while held and the release wherever it happens.
//
//   uiPress(e)                the press landed on this target's element or a child of it
//   uiDrag(e)                 every frame while held (e.delta: pixels moved since last frame)
//   uiRelease(e, overSelf)    released; overSelf when the release point hits this same target
//   uiCancel()                the press was dropped (scene change, target switched off)
//   takesPressesItself()      true: its own rect takes presses without a raycast graphic
//   takesAnyFinger()          true: a finger other than the pointer's may hold it too (the
//                             on-screen stick, the look pad), so two thumbs work at once

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui_kinds.hpp"

namespace ef {

struct UiPointerEvent {
  Vec2 position{0};       // screen pixels, bottom-left origin
  Vec2 pressPosition{0};  // where the press began
  Vec2 delta{0};          // since the previous event of this press
};

class PointerTarget : public Component {
 public:
  static constexpr unsigned kKind = uikind::PointerTarget;
  [[nodiscard]] unsigned kindBits() const override { return kKind; }

  [[nodiscard]] virtual bool takesPressesItself() const { return false; }
  [[nodiscard]] virtual bool takesAnyFinger() const { return false; }
  virtual void uiPress(const UiPointerEvent& /*e*/) {}
  virtual void uiDrag(const UiPointerEvent& /*e*/) {}
  virtual void uiRelease(const UiPointerEvent& /*e*/, bool /*overSelf*/) {}
  virtual void uiCancel() {}
};

}  // namespace ef
