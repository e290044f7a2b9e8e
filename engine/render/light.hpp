#pragma once
// Light: a directional light (sun) shining along its object's forward axis, or a point light
// at its object's position reaching `range` world units.
//
//   auto* sun = obj->addComponent<Light>();  sun->type = LightType::Directional;
//   light->direction()    world direction the light travels (its object's forward)

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/render/color.hpp"

namespace ef {

enum class LightType { Directional, Point };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = kWhite;
  float intensity = 1;
  float range = 10;  // point lights only
  bool shadows = true;

  [[nodiscard]] Vec3 direction() const;
  void wake() override;
};

}  // namespace ef
