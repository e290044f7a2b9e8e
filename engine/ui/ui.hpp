#pragma once
// One include for UI code, and two helpers for building screens in scene code.
//
//   Canvas* c = uiCreateCanvas(world, "HUD");                 a screen canvas object (+ rect)
//   RectTransform* rt = uiCreateElement(c->gameObject(), "Panel");
//   rt->stretch();  rt->gameObject().addComponent<Image>()->color = Color::hex(0x202830);

#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/on_screen_controls.hpp"
#include "engine/ui/pointer_target.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_system.hpp"

namespace ef {

class World;

Canvas* uiCreateCanvas(World& world, std::string name, CanvasSpace mode = CanvasSpace::Screen, int sortingOrder = 0);
// A child object with a RectTransform (default anchors: centred, 100 x 100).
RectTransform* uiCreateElement(GameObject& parent, std::string name);

}  // namespace ef
