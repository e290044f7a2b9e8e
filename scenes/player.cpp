#include "scenes/player.hpp"

#include "scenes/kit.hpp"

namespace scenes {

PlayerRig buildPlayer(ef::World& w, const ef::Vec3& position, const ef::Vec3& euler) {
  PlayerRig rig;
  ef::GameObject* p = prop::empty(w, "Player", nullptr, position, euler);
  prop::mesh(w, "Body", &p->transform(), ef::Primitive::Capsule, {0, 0.9f, 0}, {0.5f, 0.45f, 0.5f},
             mat::lit("Tunic", Palette::ember));
  rig.player = p;
  rig.camera = camera(w, "Main Camera", position + ef::Vec3(0, 3, -5), {20, 0, 0}, 60);
  return rig;
}

}  // namespace scenes
