/*
 * Turns pointer callbacks into a visual state and a click. The hover and press flags, together
 * with the canvas groups above, decide state(), and tint() maps that to a colour. A release over
 * the button goes on to click(), which runs the bound operation first and the onClick handler
 * second.
 */
#include "engine/ui/button.hpp"

#include "engine/core/fields.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"

namespace ef {

void Button::wake() {
  if (!targetGraphic) targetGraphic = getComponent<Image>();
}

void Button::bind(Component* targetComponent, std::string op, std::string arg) {
  target = targetComponent;
  operation = std::move(op);
  argument = std::move(arg);
}

bool Button::isInteractable() const { return interactable && groupStateOf(gameObject()).interactable; }

// An empty arg matches whatever argument is bound: after binding "BtnLevel" with "5", asking for
// "BtnLevel" alone is true, while asking with "4" is false.
bool Button::boundTo(std::string_view op, std::string_view arg) const {
  return operation == op && (arg.empty() || argument == arg);
}

// Disabled outranks the pointer flags. A press dragged off the button shows Normal, and Pressed
// returns if the pointer comes back before release.
ButtonState Button::state() const {
  if (!isInteractable()) return ButtonState::Disabled;
  if (pressed_ && hovered_) return ButtonState::Pressed;
  if (hovered_) return ButtonState::Highlighted;
  return ButtonState::Normal;
}

Color Button::tint() const {
  switch (state()) {
    case ButtonState::Normal: return colors.normal;
    case ButtonState::Highlighted: return colors.highlighted;
    case ButtonState::Pressed: return colors.pressed;
    case ButtonState::Disabled: return colors.disabled;
  }
  return colors.normal;
}

void Button::onDisable() { hovered_ = pressed_ = false; }

void Button::uiRelease(const UiPointerEvent& /*e*/, bool overSelf) {
  // Cleared before click(), because the click may destroy this button.
  pressed_ = false;
  if (overSelf) click();
}

void Button::click() {
  if (!isInteractable() || !liveAndEnabled()) return;
  // The operation may tear the scene down (a synchronous load); stop if it took us with it.
  Ref<Button> self(this);
  if (!operation.empty()) {
    if (Component* t = target.get()) {
      if (!t->invokeOperation(operation, argument))
        log::warn("UI", "button '", name(), "': '", t->name(), "' has no operation '", operation, "'");
    } else {
      log::warn("UI", "button '", name(), "': the target of '", operation, "' is gone");
    }
  }
  if (!self || !onClick) return;
  auto fn = onClick;  // the handler may rebind the button
  fn();
}

const FieldTable* Button::fields() const {
  static const FieldTable table = FieldTable::of<Button>().add("interactable", &Button::interactable);
  return &table;
}

}  // namespace ef
