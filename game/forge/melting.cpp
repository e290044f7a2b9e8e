/*
 * Takes the crucible from cold minerals to a sword on the anvil through a chain of waits and tween
 * completions. A press starts melting() or, once molten, a tilt whose end calls pourCheck() and so
 * filling(); after that filledStep(), setMouldAside() and goToAnvil() follow as the tween before
 * each one completes. A release cancels the waits, while the two committed flags mark the points
 * after which it can no longer undo the step. Callbacks hold a Ref and test it, since its object
 * may be gone when the tween ends.
 */
#include "game/forge/melting.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/game_manager.hpp"
#include "game/state/player_prefs.hpp"

namespace {

const ef::Vec3 kTilted{-45, 0, 0};
// 270 is the same orientation as -90, which puts it 45 degrees from the tilt at -45.
const ef::Vec3 kUpright{270, 0, 0};
const ef::Vec3 kPouringSpot{0, 0.6f, -0.545f};
const ef::Vec3 kPouringCameraPos{0, 1.27f, 0.537f};
const ef::Vec3 kPouringCameraRot{46, 180, 0};
const ef::Vec3 kSwordOutOfMould{0, 0.59f, 0.088f};
const ef::Vec3 kMouldAside{-1.4f, 0.5f, 0};
const ef::Vec3 kHammeringCameraRot{80, 180, 0};
const ef::Vec3 kSwordOnAnvil{0, 0.5f, 0.9f};

ef::GameObject* forgeCamera() {
  ef::GameObject* cam = Game_Controller::Static ? Game_Controller::Static->forgeCamera.get() : nullptr;
  if (!cam) ef::log::error("FORGE", "MeltingProcess: no forge camera");
  return cam;
}

ToolsHandler* tools() {
  if (!ToolsHandler::Static) ef::log::error("FORGE", "MeltingProcess: no ToolsHandler has been switched on");
  return ToolsHandler::Static;
}

SwordObjects* swordParts() {
  if (!SwordObjects::Static) ef::log::error("FORGE", "MeltingProcess: no SwordObjects in this scene");
  return SwordObjects::Static;
}

void show(const ef::Ref<ef::GameObject>& obj, bool on, const char* what) {
  if (obj)
    obj->setActive(on);
  else
    ef::log::error("FORGE", "MeltingProcess: no ", what, " set");
}

// The current mould's entry of a per-mould list, or null (logged).
template <class T>
const T* mouldEntry(const std::vector<T>& list, const char* what) {
  // Moulds are numbered from 1 and the list from 0: with three entries, mould 3 reads index 2,
  // while 0 and 4 are logged and give null. The pointer leads into the caller's list, so it is
  // valid only until that list is resized.
  int mould = _PlayerPrefs::GetDyeNumber();
  if (mould < 1 || mould > int(list.size())) {
    ef::log::error("FORGE", "MeltingProcess: no ", what, " for mould ", mould);
    return nullptr;
  }
  return &list[size_t(mould - 1)];
}

}  // namespace

void MeltingProcess::start() {
  isMelting = isFilled = isDown = false;
  // melting() switches the glow on and no later step switches it off, so a material used before
  // has to be darkened here.
  if (mat)
    mat->disableKeyword(ef::Material::kEmission);
  else
    ef::log::error("FORGE", "MeltingProcess: no glowing material set");
}

// ---------------------------------------------------------------- press and release

void MeltingProcess::onPointerDown() {
  // Set ahead of the early returns, because pourCheck() and the routines read it to learn whether
  // the hold still lasts.
  isDown = true;
  if (isFilled) return;
  bool allowed = GameManager::Instance().startMelting;
  if (!isMelting) {
    // After the commit, isMelting stays false for the 0.7 s the liquid takes to grow;
    // meltCommitted keeps a press in that gap from starting another melt.
    if (!allowed || meltCommitted) return;
    if (steamPar) steamPar->play();
    show(indication1, false, "melting hint");
    game::playSound(world(), game::sound::Melting);
    startRoutine(melting());
    return;
  }
  // Pouring needs a fresh press: a hold carried over from melting starts no tilt, since the tilt
  // begins here.
  if (!allowed) return;
  ef::Ref<MeltingProcess> self(this);
  ef::tween::rotate(transform(), kTilted, 1).onComplete([self] {
    if (self) self->pourCheck();
  });
}

void MeltingProcess::onPointerUp() {
  isDown = false;
  // Ends melting() or filling() in the middle of a wait. A cancelled filling() cannot clear
  // `pouring` itself, and if that stayed true pourCheck() would turn down the next tilt.
  stopAllRoutines();
  if (!pourCommitted) pouring = false;  // a pour still in its wait is over
  if (part) part->stop();
  ef::tween::rotate(transform(), kUpright, 1);
}

void MeltingProcess::pourCheck() {
  // A crucible emptied already, or one pouring since an earlier tilt, pours nothing more.
  if (!isDown || isFilled || pouring) return;
  // Claimed before the routine starts, so a second tilt that ends during the one-second wait is
  // refused.
  pouring = true;
  if (part) part->play();
  show(indication2, false, "pouring hint");
  game::playSound(world(), game::sound::Pour);
  startRoutine(filling());
}

// ---------------------------------------------------------------- melting

ef::Routine MeltingProcess::melting() {
  if (!isDown) co_return;
  for (ef::GameObject* m : world().findAllWithTag(game::tag::Mineral)) {
    if (auto* r = m->getComponent<ef::MeshRenderer>())
      r->setMaterial(mat);
    else
      ef::log::error("FORGE", "mineral '", m->name(), "' has no mesh renderer");
  }
  co_await ef::wait(0.7);
  if (mat) mat->enableKeyword(ef::Material::kEmission);
  co_await ef::wait(0.5);
  // No wait follows this point, so a release cannot cut the routine between the flag and the
  // tweens. The minerals are searched for again instead of being kept from the loop above, as some
  // may have gone during the 1.2 s of waiting.
  meltCommitted = true;
  for (ef::GameObject* m : world().findAllWithTag(game::tag::Mineral)) ef::tween::scale(m->transform(), ef::Vec3(0), 2);
  if (!liquid) {
    ef::log::error("FORGE", "MeltingProcess: no liquid set");
    // Moving on directly avoids a dead end: with meltCommitted set and isMelting false,
    // onPointerDown() would ignore every press.
    moltenStep();
    co_return;
  }
  ef::Ref<MeltingProcess> self(this);
  // The minerals take 2 s to shrink but the liquid 0.7 s to grow, so moltenStep() runs while they
  // still have 1.3 s to go.
  ef::tween::scale(liquid->transform(), ef::Vec3(1), 0.7f).onComplete([self] {
    if (self) self->moltenStep();
  });
}

void MeltingProcess::moltenStep() {
  // From here a press tilts the crucible, even while the camera is still on its way; the pouring
  // hint waits for the camera to arrive.
  isMelting = true;
  game::stopSound(world(), game::sound::Melting);
  if (ToolsHandler* t = tools()) {
    show(t->hammer, false, "stone hammer");
    show(t->table, false, "table");
    show(t->burner, false, "burner");
  }
  ef::tween::move(transform(), kPouringSpot, 0.5f).ease(ef::Ease::Linear);
  if (ef::GameObject* cam = forgeCamera()) {
    ef::Ref<MeltingProcess> self(this);
    ef::tween::move(cam->transform(), kPouringCameraPos, 1).ease(ef::Ease::Linear).onComplete([self] {
      if (self) show(self->indication2, true, "pouring hint");
    });
    ef::tween::rotate(cam->transform(), kPouringCameraRot, 1);
  }
}

// ---------------------------------------------------------------- filling

ef::Routine MeltingProcess::filling() {
  if (!isDown) {
    pouring = false;
    co_return;
  }
  co_await ef::wait(1);
  // From here a release leaves `pouring` set, which blocks a second pour until filledStep() sets
  // isFilled.
  pourCommitted = true;
  if (liquid)
    ef::tween::scale(liquid->transform(), ef::Vec3(0), 1.3f);
  else
    ef::log::error("FORGE", "MeltingProcess: no liquid set");
  SwordObjects* parts = swordParts();
  if (!parts || !parts->sword) {
    ef::log::error("FORGE", "MeltingProcess: no sword to cast");
    co_return;
  }
  ef::Transform& sword = parts->sword->transform();
  // Starts flat along y with x and z at full size, so the tween to 1 grows the sword along that
  // one axis.
  sword.setLocalScale({1, 0, 1});
  ef::Ref<MeltingProcess> self(this);
  ef::tween::scale(sword, ef::Vec3(1), 1).onComplete([self] {
    if (self) self->filledStep();
  });
}

void MeltingProcess::filledStep() {
  isFilled = true;
  // A player who is still holding has not gone through onPointerUp(), so the stream has to be
  // stopped here as well.
  if (part) part->stop();
  game::stopSound(world(), game::sound::Pour);
  SwordObjects* parts = swordParts();
  if (!parts || !parts->sword) return;
  ef::Transform& sword = parts->sword->transform();
  // Without a parent, the sword is not carried along or hidden by what the next two steps do to
  // the moulds.
  sword.setParent(nullptr, true);
  show(parts->riggedBlade, true, "bendable blade");
  show(parts->blade, false, "cast blade");
  ef::Ref<MeltingProcess> self(this);
  ef::tween::move(sword, kSwordOutOfMould, 1).onComplete([self] {
    if (self) self->setMouldAside();
  });
}

void MeltingProcess::setMouldAside() {
  ToolsHandler* t = tools();
  // Two things can be absent: the entry, when the stored number is out of range, and the object,
  // when the entry was left unset. The test below covers both.
  const ef::Ref<ef::GameObject>* mould = t ? mouldEntry(t->dyes, "mould") : nullptr;
  if (!mould || !*mould) {
    // Without the mould there is nothing to slide; the sword still goes to the anvil.
    goToAnvil();
    return;
  }
  ef::Ref<MeltingProcess> self(this);
  ef::tween::move((*mould)->transform(), kMouldAside, 0.5f).onComplete([self] {
    if (self) self->goToAnvil();
  });
}

void MeltingProcess::goToAnvil() {
  if (ToolsHandler* t = tools()) {
    show(t->mineralsBowl, false, "minerals bowl");
    for (auto& d : t->dyes)
      if (d) d->setActive(false);
    if (ef::GameObject* cam = forgeCamera()) {
      // Without a position for the mould the camera still turns, it just does not move.
      if (const ef::Vec3* pos = mouldEntry(t->midCameraPosition, "hammering camera position"))
        ef::tween::move(cam->transform(), *pos, 1);
      ef::tween::rotate(cam->transform(), kHammeringCameraRot, 1);
    }
  }
  SwordObjects* parts = swordParts();
  if (!parts || !parts->sword) return;
  // The callback holds the sword's parts, not the crucible, which this last step does not need.
  // The colliders come on at arrival, not during the move.
  ef::Ref<SwordObjects> target(parts);
  ef::tween::move(parts->sword->transform(), kSwordOnAnvil, 1).onComplete([target] {
    if (target) target->EnableColliders();
  });
}

// ---------------------------------------------------------------- fields scripts read

const ef::FieldTable* MeltingProcess::fields() const {
  // Built on the first call and shared by all crucibles. The flags meltCommitted, pouring and
  // pourCommitted are not listed.
  static const ef::FieldTable table = ef::FieldTable::of<MeltingProcess>()
                                          .add("liquid", &MeltingProcess::liquid)
                                          .add("indication1", &MeltingProcess::indication1)
                                          .add("indication2", &MeltingProcess::indication2)
                                          .add("part", &MeltingProcess::part)
                                          .add("steamPar", &MeltingProcess::steamPar)
                                          .add("isMelting", &MeltingProcess::isMelting)
                                          .add("isFilled", &MeltingProcess::isFilled)
                                          .add("isDown", &MeltingProcess::isDown);
  return &table;
}
