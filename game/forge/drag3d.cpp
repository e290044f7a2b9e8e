/*
 * Turns pointer events into hammer movement through two shared helpers. grab() stores the
 * pointer's screen offset at the press, and follow() uses that offset on each drag to get a world
 * point, so a press has to come before a drag. The two components then apply their own limits to
 * that point and write back only the axes they let move. The press also switches the swing effect
 * on and the release switches it off.
 */
#include "game/forge/drag3d.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"
#include "engine/render/camera.hpp"
#include "game/forge/hammer_effect.hpp"

namespace {

ef::Camera* mainCamera(const ef::Component& c) {
  ef::Camera* cam = ef::Camera::main(c.world());
  if (!cam) ef::log::error("FORGE", "no main camera to drag through");
  return cam;
}

ef::Vec3 pointer(const ef::Component& c) { return c.world().service<ef::Input>().mousePosition(); }

// The press: the hammer's screen point and the pointer's offset from it.
bool grab(const ef::Component& c, ef::Vec3& dist, ef::Vec3& startPos, float& posX, float& posY, float& posZ) {
  // On failure nothing has been written yet, so the offsets of the previous press remain.
  ef::Camera* cam = mainCamera(c);
  if (!cam) return false;
  startPos = c.transform().position();
  dist = cam->worldToScreenPoint(startPos);
  ef::Vec3 p = pointer(c);
  // With the hammer at screen x 400 and the pointer at 420, the offset is 20; a pointer moved to
  // 520 then puts the hammer at 500, with no jump at the press.
  posX = p.x - dist.x;
  posY = p.y - dist.y;
  // This carries the camera depth: with pointer z 0 and a hammer at depth 5 it is -5, and follow()
  // gets 0 - (-5) = 5 back.
  posZ = p.z - dist.z;
  return true;
}

// The world point under the pointer, moved by the press's offset, at the press's depth.
bool follow(const ef::Component& c, float posX, float posY, float posZ, ef::Vec3& out) {
  ef::Camera* cam = mainCamera(c);
  if (!cam) return false;
  ef::Vec3 p = pointer(c);
  out = cam->screenToWorldPoint(ef::Vec3(p.x - posX, p.y - posY, p.z - posZ));
  return true;
}

}  // namespace

// ---------------------------------------------------------------- Drag3D

void Drag3D::onPointerDown() {
  // Without a camera the swing stays off too, since the hammer could not follow.
  if (!grab(*this, dist, startPos, posX, posY, posZ)) return;
  if (auto* swing = getComponent<HammerEffect>())
    swing->setEnabled(true);
  else
    ef::log::error("FORGE", "Drag3D: '", name(), "' has no HammerEffect");
}

void Drag3D::onPointerDrag() {
  ef::Vec3 w;
  if (!follow(*this, posX, posY, posZ, w)) return;
  ef::Transform& t = transform();
  // The limits are world coordinates, and a point at x 1.2 is held at 0.7. The offset is untouched
  // by this, so the hammer moves again as soon as the pointer comes back inside.
  t.setPosition({std::clamp(w.x, kMinX, kMaxX), t.position().y, std::clamp(w.z, kMinZ, kMaxZ)});
}

void Drag3D::onPointerUp() {
  // A missing effect was already logged at the press.
  if (auto* swing = getComponent<HammerEffect>()) swing->setEnabled(false);
}

// ---------------------------------------------------------------- Drag3DZ

void Drag3DZ::onPointerDown() {
  if (!grab(*this, dist, startPos, posX, posY, posZ)) return;
  // Looked up at each press and remembered, so that the release switches off the same effect even
  // if the objects below have changed.
  swing = gameObject().findComponentBelow<HammerEffect1>();
  if (swing)
    swing->setEnabled(true);
  else
    ef::log::error("FORGE", "Drag3DZ: '", name(), "' has no HammerEffect1");
}

void Drag3DZ::onPointerDrag() {
  ef::Vec3 w;
  if (!follow(*this, posX, posY, posZ, w)) return;
  ef::Transform& t = transform();
  ef::Vec3 p = t.position();
  // Low bound first, then the high one: bounds set the wrong way round still give a value.
  float z = w.z < zMin ? zMin : w.z;
  // With zMin 2 and zMax 1, a z of 0 becomes 2 and then 1: reversed bounds pin the hammer at zMax,
  // where std::clamp would be undefined.
  if (z > zMax) z = zMax;
  t.setPosition({p.x, p.y, z});
}

void Drag3DZ::onPointerUp() {
  if (swing) swing->setEnabled(false);
  // Dropped so that a further release without a press does nothing.
  swing.reset();
}

// ---------------------------------------------------------------- fields scripts read

// The press offsets; the grab's screen point and start position are vectors and stay unlisted.
const ef::FieldTable* Drag3D::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<Drag3D>().add("posX", &Drag3D::posX).add("posZ", &Drag3D::posZ).add("posY", &Drag3D::posY);
  return &table;
}

const ef::FieldTable* Drag3DZ::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<Drag3DZ>()
                                          .add("zMin", &Drag3DZ::zMin)
                                          .add("zMax", &Drag3DZ::zMax)
                                          .add("posX", &Drag3DZ::posX)
                                          .add("posZ", &Drag3DZ::posZ)
                                          .add("posY", &Drag3DZ::posY);
  return &table;
}
