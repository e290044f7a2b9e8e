#include "engine/input/picking.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"

namespace ef {

GameObject* pickObject(World& world, Vec2 screenPoint) {
  Camera* cam = Camera::main(world);
  Physics* physics = world.findService<Physics>();
  if (!cam || !physics) return nullptr;
  Ray ray = cam->screenPointToRay(Vec3(screenPoint, 0));
  float left = cam->farClip - cam->nearClip;
  Vec3 from = ray.origin;
  // Colliders the pointer passes are looked through: the ray goes on from just inside them
  // (a ray that starts inside a collider does not hit it).
  for (int through = 0; through < 8; ++through) {
    RaycastHit hit;
    if (!physics->raycast(from, ray.direction, left, hit, true)) return nullptr;
    if (!hit.collider || !hit.collider->passesPointer) return hit.gameObject;
    float step = hit.distance + 1e-3f;
    from += ray.direction * step;
    left -= step;
    if (left <= 0) return nullptr;
  }
  return nullptr;
}

}  // namespace ef
