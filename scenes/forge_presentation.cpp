// What draws the eye in the smithy, each piece its own builder: the popups that keep presses
// from the world beneath them, the glow pulses (the forge mouth while the forge button shows,
// the crucible while it can be held, the next bend point to strike), the progress bar over the
// station, and the arrow at the walking player's feet that points to the forge.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/forge_shake.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/forge_views.hpp"
#include "game/forge/melting.hpp"
#include "game/forge/station_progress.hpp"
#include "game/fx/facing.hpp"
#include "game/fx/glow.hpp"
#include "game/fx/help.hpp"
#include "game/fx/show_while.hpp"
#include "game/names.hpp"
#include "game/state/game_manager.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/forge_scene.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

ef::GameObject* child(ef::GameObject& parent, const char* name) {
  ef::Transform* t = parent.transform().find(name);
  if (!t) ef::log::error("SCENE", "'", parent.name(), "' has no '", name, "'");
  return t ? &t->gameObject() : nullptr;
}

bool shownNow(const ef::Ref<ef::GameObject>& obj) { return obj && obj->activeInScene(); }

}  // namespace

// Pointer over a popup: presses meant for it never reach the rack or the moulds behind.
void trackPopupPointer(const ForgeParts& parts, const std::vector<ef::GameObject*>& popups) {
  std::vector<ef::GameObject*> all = popups;
  for (ef::GameObject* p : {parts.hud->helpPanel, parts.hud->inventoryPanel, parts.hud->shopPanel}) all.push_back(p);
  for (ef::GameObject* p : all)
    if (ef::GameObject* b = p ? child(*p, "Body") : nullptr) b->addComponent<EventData>();
}

namespace {
// A pulse that stops keeps the phase it was in; a cue that goes away goes dark with it.
std::function<void()> darkWhenHidden(EmissionM& pulse) {
  ef::Ref<ef::Renderer> r(pulse.getComponent<ef::Renderer>());
  return [r] {
    if (r) r->material()->disableKeyword(ef::Material::kEmission);
  };
}
}  // namespace

void buildForgeGlow(ef::World& w, const ForgeParts& parts) {
  ef::GameObject* hub = w.createObject("GlowCues");

  // The forge mouth pulses while the forge button shows: this is where the run begins.
  if (ef::GameObject* mouth = parts.room ? child(*parts.room, "FurnaceMouth") : nullptr) {
    auto* r = mouth->getComponent<ef::MeshRenderer>();
    r->setMaterial(mat::lit("Forge mouth", Color::hex(0xe0782a)));
    r->material()->setEmissionColor(Color::hex(0xffb040));
    auto* pulse = mouth->addComponent<EmissionM>();
    pulse->firstDelay = 0.6f;
    pulse->secondDelay = 0.6f;
    pulse->setEnabled(false);
    auto* link = hub->addComponent<ShowWhile>();
    ef::Ref<ef::GameObject> button(parts.forgeButton);
    link->condition = [button] { return shownNow(button); };
    link->components.emplace_back(pulse);
    link->onHidden = darkWhenHidden(*pulse);
  }

  // The crucible pulses from the moment it can be held until it has poured.
  if (ef::GameObject* cup = parts.crucible ? child(*parts.crucible, "Cup") : nullptr) {
    // Its own copy of the shared iron, with a glow of its own; the rest of the iron stays dark.
    cup->getComponent<ef::MeshRenderer>()->material()->setEmissionColor(Color::hex(0xff8a30));
    auto* pulse = cup->addComponent<EmissionM>();
    pulse->firstDelay = 0.5f;
    pulse->secondDelay = 0.5f;
    pulse->setEnabled(false);
    auto* link = hub->addComponent<ShowWhile>();
    ef::Ref<MeltingProcess> melt(parts.crucible->getComponent<MeltingProcess>());
    link->condition = [melt] { return melt && GameManager::Instance().startMelting && !melt->filled(); };
    link->components.emplace_back(pulse);
    link->onHidden = darkWhenHidden(*pulse);
  }

  // A bead of light over the next bend point still to strike, one after the other.
  if (parts.swordObjects) {
    auto glowing = mat::emissive("Bend cue", Palette::gold, Color::hex(0xffd060));
    glowing->disableKeyword(ef::Material::kEmission);
    std::vector<ef::Ref<BendSword>> bends;
    for (auto& c : parts.swordObjects->colliders) bends.emplace_back(c ? c->getComponent<BendSword>() : nullptr);
    for (size_t i = 0; i < bends.size(); ++i) {
      ef::GameObject* point = parts.swordObjects->colliders[i].get();
      if (!point) continue;
      ef::GameObject* bead = prop::mesh(w, "BendCue", &point->transform(), ef::Primitive::Sphere, {0, 0.05f, 0},
                                        ef::Vec3(0.035f), glowing);
      auto* g = bead->addComponent<GlowObject>();
      g->firstDelay = 0.35f;
      g->secondDelay = 0.35f;
      bead->setActive(false);
      auto* link = hub->addComponent<ShowWhile>();
      link->condition = [bends, i] {
        for (size_t j = 0; j < i; ++j)
          if (bends[j] && !bends[j]->straight()) return false;
        return bends[i] && bends[i]->gameObject().activeInScene() && !bends[i]->straight();
      };
      link->objects.emplace_back(bead);
    }
  }
}

void buildForgeCameraWork(ef::World& w, const ForgeParts& parts) {
  auto* lens = w.createObject("ForgeLens")->addComponent<ForgeLens>();
  lens->camera = parts.forgeCamera ? parts.forgeCamera->getComponent<ef::Camera>() : nullptr;
  lens->melt = parts.crucible ? parts.crucible->getComponent<MeltingProcess>() : nullptr;
  w.createObject("AnvilAway")->addComponent<AnvilAway>()->anvil = parts.anvil;
}

void buildForgeFeel(ef::World& w, const ForgeParts& parts) {
  ef::GameObject* hub = w.createObject("ForgeFeel");
  hub->addComponent<ForgeShake>()->camera = parts.forgeCamera;
  auto* strikes = hub->addComponent<StrikeShake>();
  if (parts.swordObjects)
    for (auto& c : parts.swordObjects->colliders)
      strikes->bends.emplace_back(c ? c->getComponent<BendSword>() : nullptr);

  // Around the sword's show pose (it stands at (0.251, 0.5, 0.9), its middle higher up).
  ef::GameObject* at = prop::empty(w, "GradeBurst", nullptr, {0.251f, 0.62f, 0.9f});
  auto effect = [&](ef::GameObject* g, int count, float speed, float size, float life) {
    auto* ps = g->addComponent<ef::ParticleSystem>();
    ps->looping = false;
    ps->playWhenEnabled = false;
    ps->duration = 0.3f;
    ps->emitRate = 0;
    ps->bursts = {ef::ParticleBurst{0, count, 1, 0.1f}};
    ps->shape = ef::ParticleShape::Sphere;
    ps->shapeRadius = 0.12f;
    ps->startSpeed = ef::MinMax(speed * 0.5f, speed);
    ps->startSize = size;
    ps->startLifetime = ef::MinMax(life * 0.6f, life);
    ps->gravityScale = 0.15f;
    ps->colorAtEnd = Color{1, 1, 1, 0};
    ps->simulationSpace = ef::SimulationSpace::World;
    ps->randomSeed = 0x6b0a57u + uint64_t(count);
    // White: the particles take the grade's colour itself (GradeBurst sets it).
    ps->material = ef::Material::create("Burst", ef::ShaderKind::Particle, Color{1, 1, 1, 1});
    ps->material->setBlend(ef::BlendMode::Additive);
    return ps;
  };
  auto* burst = w.createObject("Sparks", &at->transform())->addComponent<GradeBurst>();
  burst->burst = effect(&burst->gameObject(), 150, 2.4f, 0.06f, 1.2f);
  ef::GameObject* glowObj = w.createObject("Glow", &at->transform());
  // A haze of the colour itself, not added light, so the grade's hue shows over the fire.
  burst->glow = effect(glowObj, 16, 0.45f, 0.22f, 1.1f);
  glowObj->getComponent<ef::ParticleSystem>()->sizeAtEnd = 1.8f;
  glowObj->getComponent<ef::ParticleSystem>()->material->setBlend(ef::BlendMode::Transparent);
  burst->card = parts.tools ? parts.tools->popup.get() : nullptr;
}

void buildStationProgress(ef::World& w, const ForgeParts& parts) {
  ef::Canvas* canvas = ef::uiCreateCanvas(w, "ProgressBar", ef::CanvasSpace::World);
  ef::GameObject& bar = canvas->gameObject();
  if (auto* rt = bar.getComponent<ef::RectTransform>()) rt->sizeOffset = {620, 200};
  bar.addComponent<BillboardBar>();
  ef::Text* caption = ui::label(bar, "Caption", "", {0, 50, 900, 90}, 64, Palette::cream, true);
  caption->wrap = false;
  ui::panel(bar, "Frame", {0, -40, 560, 64}, Color{0.1f, 0.07f, 0.05f, 0.85f}, "bar")->takesPresses = false;
  ef::Image* fill = ui::panel(bar, "Fill", {0, -40, 536, 42}, Palette::gold, "bar");
  fill->takesPresses = false;
  fill->type = ef::ImageType::Filled;
  fill->fillMethod = ef::FillMethod::Horizontal;
  fill->setFillAmount(0);
  bar.setActive(false);

  auto* progress = w.createObject("StationProgress")->addComponent<StationProgress>();
  progress->bar = &bar;
  progress->fill = fill;
  progress->caption = caption;
  progress->melt = parts.crucible ? parts.crucible->getComponent<MeltingProcess>() : nullptr;
  progress->sword = parts.swordObjects;
  progress->camera = parts.forgeCamera;
}

void buildForgeArrow(ef::World& w, ForgeParts& parts) {
  // The arrow turns over the player's head, where the stick and the look pad never hide it
  // (at the feet it lay under them whenever its target was behind the player). What it points
  // at, at the same height: the front of the furnace, where the forge button shows, or, until a
  // first run has a mould, the mould display (the guide moves it).
  constexpr float kOverHead = 2.0f;
  parts.forgeSpot = kForgeSpot + ef::Vec3(0, kOverHead, 0);
  if (parts.mouldDisplay) {
    ef::Vec3 d = parts.mouldDisplay->transform().position();
    parts.displaySpot = {d.x, kOverHead, d.z};
  } else {
    parts.displaySpot = parts.forgeSpot;
  }
  ef::GameObject* point = prop::empty(w, "ForgePoint", nullptr, parts.forgeSpot);
  point->setTag(game::tag::Point);
  parts.arrowTarget = point;

  ef::GameObject* pivot = prop::empty(w, "ForgeArrow", &parts.rig.player->transform(), {0, kOverHead, 0});
  pivot->addComponent<ArrowLookAt>();
  auto look = mat::emissive("Arrow gold", Palette::gold, Color::hex(0xb07a10));
  prop::mesh(w, "Head", &pivot->transform(), ef::Primitive::Cone, {0, 0, 0.55f}, {0.34f, 0.3f, 0.06f}, look,
             {90, 0, 0});
  prop::box(w, "Shaft", &pivot->transform(), {0, 0, 0.27f}, {0.12f, 0.03f, 0.36f}, look);
  for (ef::Transform* part : pivot->transform().children())
    if (auto* r = part->gameObject().getComponent<ef::MeshRenderer>()) r->castShadows = false;

  // Only while the player walks about without the forge in front of them, and only while it
  // reads as pointing somewhere: an arrow that comes straight at the camera shows no way at
  // all, and seemed to point at whatever stood behind it (the rack's place of a sword just sold).
  auto* link = w.createObject("ForgeArrowCue")->addComponent<ShowWhile>();
  ef::Ref<ef::GameObject> button(parts.forgeButton);
  ef::Ref<ef::GameObject> arrow(pivot), target(point);
  link->condition = [button, arrow, target] {
    if (!button || button->activeInScene() || !arrow || !target) return false;
    ef::Camera* cam = ef::Camera::main(arrow->world());
    ef::Vec3 way = target->transform().position() - arrow->transform().position();
    if (!cam || glm::length(way) < 1e-3f) return true;
    return glm::dot(glm::normalize(way), -cam->transform().forward()) < std::cos(45.0f * ef::kDeg2Rad);
  };
  link->objects.emplace_back(pivot);
}

}  // namespace scenes
