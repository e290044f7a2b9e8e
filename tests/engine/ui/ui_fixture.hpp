#pragma once
// A world with one screen canvas and helpers to place rectangles and drive the pointer.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/test_support.hpp"

namespace ui_testing {

// A component with named operations, as game screens have.
class Menu : public ef::Component {
 public:
  std::vector<std::string> calls;
  void BtnPlay() { calls.push_back("BtnPlay"); }
  void BtnLevel(int n) { calls.push_back("BtnLevel " + std::to_string(n)); }
  const ef::OperationTable* operations() const override {
    static const ef::OperationTable table =
        ef::OperationTable::of<Menu>().add("BtnPlay", &Menu::BtnPlay).add("BtnLevel", &Menu::BtnLevel);
    return &table;
  }
};

// Counts pointer events on its object (a popup's pointer tracker does the same).
class PointerProbe : public ef::Component {
 public:
  int enters = 0, exits = 0, downs = 0, ups = 0;
  void onPointerEnter() override { ++enters; }
  void onPointerExit() override { ++exits; }
  void onPointerDown() override { ++downs; }
  void onPointerUp() override { ++ups; }
};

class UiTest : public testing_support::WorldTest {
 protected:
  ef::Input& input = world.service<ef::Input>();
  ef::UiSystem& ui = world.service<ef::UiSystem>();
  ef::Canvas* canvas = ef::uiCreateCanvas(world, "Canvas");

  // A rect centred on `center` (reference pixels from the bottom-left corner) of size `size`.
  ef::RectTransform* box(ef::GameObject& parent, std::string name, ef::Vec2 center, ef::Vec2 size) {
    ef::RectTransform* rt = ef::uiCreateElement(parent, std::move(name));
    rt->setAnchors({0, 0}, {0, 0});
    rt->anchoredPosition = center;
    rt->sizeOffset = size;
    return rt;
  }
  ef::RectTransform* box(std::string name, ef::Vec2 center, ef::Vec2 size) {
    return box(canvas->gameObject(), std::move(name), center, size);
  }
  ef::Image* image(ef::RectTransform* rt) { return rt->gameObject().addComponent<ef::Image>(); }
  ef::Button* button(std::string name, ef::Vec2 center, ef::Vec2 size, int& clicks) {
    ef::RectTransform* rt = box(std::move(name), center, size);
    image(rt);
    auto* b = rt->gameObject().addComponent<ef::Button>();
    b->onClick = [&clicks] { ++clicks; };
    return b;
  }
  ef::RectTransform* fullScreen(std::string name) {
    ef::RectTransform* rt = ef::uiCreateElement(canvas->gameObject(), std::move(name));
    rt->stretch();
    return rt;
  }

  void moveTo(ef::Vec2 p) {
    input.pointerMoveTo(p);
    frames(1);
  }
  void press(ef::Vec2 p) {
    input.pointerMoveTo(p);
    input.pointerPress();
    frames(1);
  }
  void release() {
    input.pointerRelease();
    frames(1);
  }
  void tap(ef::Vec2 p) {
    press(p);
    release();
  }
};

}  // namespace ui_testing
