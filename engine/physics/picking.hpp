#pragma once
// World picking for pointer input: the object whose collider is nearest under a screen point,
// seen from the main camera (triggers included; only enabled colliders on active objects).
//
//   pickObject(world, screenPoint)   the collider's object, or null (no main camera, no hit)
//   installWorldPicker(world)        makes Input route presses that no UI element takes to
//                                    pickObject; done by Physics::of when the physics world is
//                                    created, so front ends need not call it

#include "engine/math/math.hpp"

namespace ef {

class GameObject;
class World;

[[nodiscard]] GameObject* pickObject(World& world, Vec2 screenPoint);
void installWorldPicker(World& world);

}  // namespace ef
