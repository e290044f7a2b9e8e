#pragma once
// Outline: marks its object (and the object's renderers) with a highlight outline for as long
// as the component is attached and enabled. Removing the component clears the outline at once
// (the query below skips a component that is being removed).
//
//   obj->addComponent<Outline>();   obj->removeComponent<Outline>();
//   world.service<RenderWorld>().isOutlined(*obj)

#include "engine/core/component.hpp"
#include "engine/render/color.hpp"

namespace ef {

class Outline : public Component {
 public:
  Color color{1.0f, 0.85f, 0.25f, 1.0f};
  float width = 4;  // screen pixels at the reference size

  void wake() override;
};

}  // namespace ef
