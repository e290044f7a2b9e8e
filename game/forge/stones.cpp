/*
 * Runs a stone from spawn to removal. A timed spawner tags its clones and counts that tag to limit
 * how many exist. A landed stone loses its body and stays put until its child list is empty.
 * Minerals leave that list through one shared release step, reached either by a hammer hit or by
 * the mineral's own downward ray, and the emptied root then destroys itself. The presence of a
 * Rigidbody on a mineral marks it as already released.
 */
#include "game/forge/stones.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/vibration.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"

namespace {
constexpr int kCrushVibrationMs = 30;
}  // namespace

// ---------------------------------------------------------------- StoneMaker

void StoneMaker::start() {
  // The first pair of indices must exist before the first update, and setting the clock here makes
  // the first stone wait a full `timeSpawn` too.
  drawNext();
  timetemp = float(world().time().time());
}

void StoneMaker::drawNext() {
  indexSpawn = world().random().range(int(Objectman.size()));
  indexPosition = world().random().range(int(positions.size()));
}

void StoneMaker::update() {
  if (!Enabled) return;
  // The clock is not touched while the limit is reached, so if the wait has already run out, a
  // stone follows on the first update after the count drops.
  if (int(world().findAllWithTag(Tag).size()) >= enemyCount) return;
  float now = float(world().time().time());
  if (!(now > timetemp + timeSpawn)) return;
  // Restarted before the checks below, so a missing template or spawn point logs one error per
  // interval and not one per frame. With `timeSpawn` 3 and a clock of 10, the next try comes just
  // after 13.
  timetemp = now;

  // An index past the end also covers an empty list. Drawing again before returning keeps one bad
  // entry from blocking the spawner for good.
  if (indexSpawn >= int(Objectman.size()) || !Objectman[size_t(indexSpawn)]) {
    ef::log::error("FORGE", "StoneMaker: no stone template at index ", indexSpawn);
    drawNext();
    return;
  }
  if (indexPosition >= int(positions.size()) || !positions[size_t(indexPosition)]) {
    ef::log::error("FORGE", "StoneMaker: no spawn point at index ", indexPosition);
    drawNext();
    return;
  }
  ef::Vec3 at = positions[size_t(indexPosition)]->transform().position();
  // The tag is what the limit above counts; an untagged clone would not be held against
  // `enemyCount`.
  if (ef::GameObject* stone = world().spawn(Objectman[size_t(indexSpawn)], at, ef::identityQuat())) stone->setTag(Tag);
  drawNext();
  ++Count;
}

// ---------------------------------------------------------------- StoneTrigger

void StoneTrigger::onTriggerBegin(ef::Collider& other) {
  // `once` makes the landing a single event, so later contacts do not search for components that
  // are already on their way out.
  if (!other.gameObject().hasTag(game::tag::Plane) || once) return;
  once = true;
  // Without its body and its falling sphere the stone stays where it met the table.
  if (auto* rb = gameObject().getComponent<ef::Rigidbody>()) gameObject().removeComponent(rb);
  if (auto* sphere = gameObject().getComponent<ef::SphereCollider>()) gameObject().removeComponent(sphere);
}

void StoneTrigger::update() {
  // Children leave by being destroyed or by moving to another parent, as a released mineral does.
  // The `destroying` test avoids asking for the same removal again.
  if (transform().childCount() == 0 && !gameObject().destroying()) world().destroy(&gameObject());
}

// ---------------------------------------------------------------- StoneCrusher

void StoneCrusher::onTriggerBegin(ef::Collider& other) {
  ef::GameObject& hit = other.gameObject();
  if (hit.hasTag(game::tag::Stone) && GameManager::Instance().isHammerPicked) {
    world().service<ef::Vibration>().vibrate(kCrushVibrationMs);
    game::playSound(world(), game::sound::StoneBreaker);
    // The pose is taken before the stone is handed over for destruction, since the burst needs it
    // afterwards.
    ef::Vec3 pos = hit.transform().position();
    ef::Quat rot = hit.transform().rotation();
    world().destroy(&hit);
    if (stoneParticles)
      world().spawn(stoneParticles, pos, rot);
    else
      ef::log::error("FORGE", "StoneCrusher: no burst template set");
  }
  // A mineral with a body is loose already, so further hits give no sound or vibration. This
  // branch does not ask whether the hammer is picked.
  if (hit.hasTag(game::tag::Mineral) && !hit.getComponent<ef::Rigidbody>()) {
    world().service<ef::Vibration>().vibrate(kCrushVibrationMs);
    game::playSound(world(), game::sound::StoneBreaker);
    ReleaseMineral(hit);
  }
}

void StoneCrusher::ReleaseMineral(ef::GameObject& mineral) {
  mineral.addComponent<ef::Rigidbody>();
  if (ef::GameObject* bowl = mineral.world().find(game::object::MineralsBowl)) {
    mineral.transform().setParent(&bowl->transform(), true);
  } else {
    // Still let it out of its stone, so the emptied stone can go.
    ef::log::error("FORGE", "no \"MineralsBowl\" in this scene");
    mineral.transform().setParent(nullptr, true);
  }
  // Both helpers belong to a mineral still in its stone: the hold would keep resetting the
  // rotation that physics now drives, and the probe would ask for a second release.
  if (auto* hold = mineral.getComponent<UpdateRotation>()) mineral.removeComponent(hold);
  if (auto* probe = mineral.getComponent<RayCast>()) mineral.removeComponent(probe);
}

// ---------------------------------------------------------------- RayCast

void RayCast::update() {
  // Removal waits for the end of the frame; a probe on its way out has done its work.
  if (once || destroying()) return;
  // Down is the mineral's own, not the world's, so the ray tilts with the stone around it.
  ef::Vec3 down = -transform().up();
  ef::RaycastHit hit;
  if (!ef::physics::raycast(world(), transform().position(), down, Range, hit)) return;
  // A hit on something else leaves `once` false, and the probe tries again next frame.
  if (!hit.gameObject || !hit.gameObject->hasTag(game::tag::Plane)) return;
  once = true;
  StoneCrusher::ReleaseMineral(gameObject());
}

// ---------------------------------------------------------------- UpdateRotation

void UpdateRotation::start() { count = 0; }

void UpdateRotation::fixedStep() {
  if (destroying()) return;  // released this frame: physics owns the rotation now
  ++count;
  // Steps 5, 10, 15 and so on reset the rotation relative to the parent; in between it may drift.
  if (count % 5 == 0) transform().setLocalEulerAngles(ef::Vec3(0));
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* StoneMaker::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<StoneMaker>()
                                          .add("Enabled", &StoneMaker::Enabled)
                                          .add("timeSpawn", &StoneMaker::timeSpawn)
                                          .add("enemyCount", &StoneMaker::enemyCount)
                                          .add("Tag", &StoneMaker::Tag)
                                          .add("timetemp", &StoneMaker::timetemp)
                                          .add("indexSpawn", &StoneMaker::indexSpawn)
                                          .add("indexPosition", &StoneMaker::indexPosition)
                                          .add("Count", &StoneMaker::Count);
  return &table;
}

const ef::FieldTable* StoneTrigger::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<StoneTrigger>().add("once", &StoneTrigger::once);
  return &table;
}

const ef::FieldTable* RayCast::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<RayCast>().add("Range", &RayCast::Range).add("once", &RayCast::once);
  return &table;
}

const ef::FieldTable* UpdateRotation::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<UpdateRotation>().add("count", &UpdateRotation::count);
  return &table;
}
