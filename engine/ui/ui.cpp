/*
 * Builds UI objects in code: each helper creates the object, gives it a RectTransform before
 * anything else, and returns the component the caller goes on to configure.
 */
#include "engine/ui/ui.hpp"

#include "engine/core/world.hpp"

namespace ef {

Canvas* uiCreateCanvas(World& world, std::string name, CanvasSpace mode, int sortingOrder) {
  GameObject* obj = world.createObject(std::move(name));
  obj->addComponent<RectTransform>();
  Canvas* c = obj->addComponent<Canvas>();
  c->space = mode;
  c->sortingOrder = sortingOrder;
  return c;
}

RectTransform* uiCreateElement(GameObject& parent, std::string name) {
  GameObject* obj = parent.world().createObject(std::move(name), &parent.transform());
  return obj->addComponent<RectTransform>();
}

}  // namespace ef
