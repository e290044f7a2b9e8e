#pragma once
// Button: clicks when a press that began on it is released over it, while it and every canvas
// group above it are interactable. A click runs the named operation bound to it (on its
// target component, with its text argument, as scenes bind "BtnLevel" "5"), then onClick.
// A button takes presses through a raycast graphic on its element or below it (usually its
// own Image); a button that is not interactable still swallows the press.
//
//   btn->bind(target, "BtnLevel", "5")   target: any component with named operations
//   btn->interactable, btn->onClick, btn->colors, btn->targetGraphic (tinted; own Image default)
//   btn->isInteractable()   own flag and every enabled canvas group above
//   btn->boundTo(op, arg)   bound to op; arg must match unless it is empty
//   btn->state()            Normal, Highlighted (pointer over), Pressed, Disabled
//   btn->tint()             the state's colour, for the drawing code
//   btn->click()            what a finished press does (nothing unless interactable)

#include <functional>
#include <string>
#include <string_view>

#include "engine/render/color.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer_target.hpp"

namespace ef {

enum class ButtonState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
  Color normal = kWhite;
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Button : public PointerTarget {
 public:
  bool interactable = true;
  Ref<Component> target;
  std::string operation;
  std::string argument;
  std::function<void()> onClick;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  void bind(Component* targetComponent, std::string op, std::string arg = {});
  [[nodiscard]] bool isInteractable() const;
  const FieldTable* fields() const override;  // interactable
  [[nodiscard]] bool boundTo(std::string_view op, std::string_view arg = {}) const;
  [[nodiscard]] ButtonState state() const;
  [[nodiscard]] Color tint() const;
  void click();

  void wake() override;
  void onDisable() override;
  void onPointerEnter() override { hovered_ = true; }
  void onPointerExit() override { hovered_ = false; }
  void uiPress(const UiPointerEvent& /*e*/) override { pressed_ = true; }
  void uiRelease(const UiPointerEvent& e, bool overSelf) override;
  void uiCancel() override { pressed_ = false; }

 private:
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace ef
