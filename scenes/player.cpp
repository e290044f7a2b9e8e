/*
 * Builds the humanoid first and then a follow camera around it, and hands both back as a
 * PlayerRig. One lambda that reads GameManager goes to the character's input and to the camera, so
 * the two agree on whether the on-screen controls are in use.
 */
#include "scenes/player.hpp"

#include "engine/character/character_input.hpp"
#include "engine/character/follow_camera.hpp"
#include "engine/character/humanoid.hpp"
#include "engine/core/transform.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"
#include "scenes/kit.hpp"

namespace scenes {

PlayerRig buildPlayer(ef::World& w, const ef::Vec3& position, const ef::Vec3& euler) {
  PlayerRig rig;
  ef::HumanoidLook look;
  look.name = std::string(game::object::Player);
  look.shirt = Palette::ember;
  look.pants = Palette::woodDark;
  look.hair = Color::hex(0x5a3520);
  ef::GameObject* p = ef::buildHumanoid(w, look);
  p->transform().setPosition(position);
  p->transform().setEulerAngles(euler);
  // The game decides whether the on-screen controls drive the character.
  auto mobile = [] { return GameManager::Instance().MobileControls; };
  // The lambda asks GameManager at each call, so a later change of the flag is seen without
  // rebuilding the rig.
  if (auto* in = p->getComponent<ef::CharacterInput>()) in->mobileControls = mobile;
  rig.player = p;

  ef::GameObject* cam = ef::buildFollowCamera(w, p);
  if (auto* follow = cam->getComponent<ef::FollowCamera>()) {
    follow->mobileControls = mobile;
    follow->distance = 4.2f;
    follow->height = 1.5f;
    follow->pitch = 22;
  }
  rig.camera = cam;
  return rig;
}

}  // namespace scenes
