#pragma once
// World picking for pointer input: the object whose collider is nearest under a screen point,
// seen from the main camera (triggers included; only enabled colliders on active objects;
// colliders with passesPointer are looked through).
//
//   pickObject(world, screenPoint)   the collider's object, or null (no main camera, no
//                                    physics, no hit); Input routes presses that no UI element
//                                    takes to it unless another picker is set

#include "engine/math/math.hpp"

namespace ef {

class GameObject;
class World;

[[nodiscard]] GameObject* pickObject(World& world, Vec2 screenPoint);

}  // namespace ef
