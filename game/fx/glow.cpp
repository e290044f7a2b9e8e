#include "game/fx/glow.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"

namespace {

void switchEmission(ef::Renderer* r, bool on, const ef::Component& who) {
  if (!r) {
    ef::log::error("FX", "'", who.name(), "' has no renderer to glow");
    return;
  }
  // The renderer's own copy: the shared material stays as it is for everyone else.
  std::shared_ptr<ef::Material> m = r->material();
  if (on)
    m->enableKeyword(ef::Material::kEmission);
  else
    m->disableKeyword(ef::Material::kEmission);
}

}  // namespace

// ---------------------------------------------------------------- GlowObject

void GlowObject::start() { startRoutine(pulse()); }

const ef::FieldTable* GlowObject::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<GlowObject>()
                                          .add("firstDelay", &GlowObject::firstDelay)
                                          .add("secondDelay", &GlowObject::secondDelay);
  return &table;
}

void GlowObject::setEmission(bool on) { switchEmission(getComponent<ef::Renderer>(), on, *this); }

ef::Routine GlowObject::pulse() {
  for (;;) {
    setEmission(true);
    co_await ef::wait(firstDelay);
    setEmission(false);
    co_await ef::wait(secondDelay);
  }
}

// ---------------------------------------------------------------- EmissionM

void EmissionM::onEnable() {
  skin = getComponent<ef::Renderer>();
  routine = startRoutine(pulse());
}

void EmissionM::onDisable() {
  // A switched-off component keeps its routines unless told; the next enable starts afresh.
  // The glow stays in the phase it was in (a scene that wants it dark says so).
  if (routine) stopRoutine(routine);
  routine = 0;
}

bool EmissionM::lit() const {
  ef::Renderer* r = skin.get();
  return r && r->ownsMaterial(0) && r->sharedMaterial() && r->sharedMaterial()->emits();
}

const ef::FieldTable* EmissionM::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<EmissionM>()
                                          .add("firstDelay", &EmissionM::firstDelay)
                                          .add("secondDelay", &EmissionM::secondDelay)
                                          .add("skin", &EmissionM::skin);
  return &table;
}

void EmissionM::setEmission(bool on) { switchEmission(skin.get(), on, *this); }

ef::Routine EmissionM::pulse() {
  for (;;) {
    setEmission(true);
    co_await ef::wait(firstDelay);
    setEmission(false);
    co_await ef::wait(secondDelay);
  }
}
