#pragma once
// ForgedSwordLook: the station's sword takes the shape of the stored mould (key "Dye") each time
// the station switches it on: its blade, guard, grip and pommel, the bones of its bendable blade
// and the bend points over them. Until then it keeps the last mould's shape; nothing reads it
// before the run.
//
//   blade, guard, grip, pommel (their renderers), rigged (the bendable blade), skin, bones (root
//   to tip), bendPoints (over bones 2 to 5)
//   kCastScale     the cast's size against the rack's swords: the longest still fits the mould
//   kPommelAt      where the cast's pommel lies along the sword's own z (the show pose stands
//                  the sword on it)

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace ef {
class GameObject;
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace ef

class ForgedSwordLook : public ef::Component {
 public:
  static constexpr float kCastScale = 0.55f;
  static constexpr float kPommelAt = -0.42f;

  ef::Ref<ef::MeshRenderer> blade, guard, grip, pommel;
  ef::Ref<ef::GameObject> rigged;
  ef::Ref<ef::SkinnedMeshRenderer> skin;
  std::vector<ef::Ref<ef::GameObject>> bones;       // root to tip
  std::vector<ef::Ref<ef::GameObject>> bendPoints;  // over bones 2 to 5

  void onEnable() override;
};
