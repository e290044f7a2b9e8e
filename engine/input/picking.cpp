/*
 * Casts a ray from the main camera through a screen point and returns the object physics reports
 * hit.
 */
#include "engine/input/picking.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"

namespace ef {

GameObject* pickObject(World& world, Vec2 screenPoint) {
  Camera* cam = Camera::main(world);
  Physics* physics = world.findService<Physics>();
  if (!cam || !physics) return nullptr;
  Ray ray = cam->screenPointToRay(Vec3(screenPoint, 0));
  RaycastHit hit;
  // The ray's reach is the clip range's depth: near 1 and far 100 give 99.
  if (!physics->raycast(ray.origin, ray.direction, cam->farClip - cam->nearClip, hit, true)) return nullptr;
  return hit.gameObject;
}

}  // namespace ef
