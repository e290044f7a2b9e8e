/*
 * Lays the sword out along its own z from the measures of the stored mould, all scaled by
 * kCastScale. Pommel, grip, guard and blade follow one another from kPommelAt upwards, and parts
 * that are not set are skipped.
 */
#include "game/forge/forged_sword_look.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "game/forge/sword_shapes.hpp"
#include "game/state/player_prefs.hpp"

void ForgedSwordLook::onEnable() {
  const game::shape::SwordShape& s = game::shape::swordShape(_PlayerPrefs::GetDyeNumber());
  const float k = kCastScale;
  float hilt = (s.guardDepth + s.grip + s.pommel) * k;
  // g0 is where the hilt ends and the blade begins. A scaled hilt of 0.2 would put it at -0.22.
  float g0 = kPommelAt + hilt;
  if (blade) {
    blade->setMesh(game::shape::bladeMesh(s, 0.02f));
    blade->transform().setLocalPosition({0, 0, g0});
    blade->transform().setLocalScale({k, 1, k});
  }
  if (guard) {
    guard->transform().setLocalPosition({0, 0, g0 - s.guardDepth * k * 0.5f});
    guard->transform().setLocalScale({s.guard * k, 0.035f, s.guardDepth * k});
    guard->material()->setColor(s.guardColor);
  }
  if (grip) {
    grip->transform().setLocalPosition({0, 0, g0 - (s.guardDepth + s.grip * 0.5f) * k});
    grip->transform().setLocalScale({0.04f, 0.04f, s.grip * k});
  }
  if (pommel) {
    pommel->transform().setLocalPosition({0, 0, kPommelAt + s.pommel * k * 0.5f});
    pommel->transform().setLocalScale(ef::Vec3(s.pommel * k));
    pommel->material()->setColor(s.guardColor);
  }
  const float tip = 0.18f;
  // The last 18 percent is the tip and the rest is four equal segments: a scaled blade length of 1
  // gives 0.205 each.
  float seg = s.blade * k * (1 - tip) / 4;
  if (rigged) rigged->transform().setLocalPosition({0, 0, g0});
  for (size_t i = 1; i < bones.size(); ++i)
    if (bones[i]) bones[i]->transform().setLocalPosition({0, seg, 0});
  if (skin) {
    skin->width = s.width * k * 0.95f;
    skin->tipLength = s.blade * k * tip;
  }
  // Point 0 sits one segment past g0, point 3 four segments past it, where the tip begins.
  for (size_t i = 0; i < bendPoints.size(); ++i)
    if (bendPoints[i]) bendPoints[i]->transform().setLocalPosition({0, 0.04f, g0 + seg * float(i + 1)});
}
