#include "app/ground_probe.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"

namespace app {

ef::GroundQuery physicsGround() {
  ef::GroundQuery q;
  q.below = [](ef::World& world, const ef::Vec3& from, float maxDrop) -> std::optional<ef::GroundHit> {
    // Only a world that already has physics is asked: drawing must not create one.
    auto* physics = world.findService<ef::Physics>();
    ef::RaycastHit hit;
    if (!physics || !physics->raycast(from, ef::Vec3(0, -1, 0), maxDrop, hit, false)) return std::nullopt;
    return ef::GroundHit{hit.point, hit.normal};
  };
  q.movesAlone = [](const ef::GameObject& obj) { return obj.getComponent<ef::Rigidbody>() != nullptr; };
  return q;
}

}  // namespace app
