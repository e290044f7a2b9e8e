// What the player's progress adds to the smithy: a second row of round buttons under the first
// (the collection, the goals, the upgrades), their pages, the goals' toast and badge, and the
// upgrades in the room. The second row shows only while walking: the forge station's messages
// use that band. Every upgrade is an object "Upgrade<n>", built hidden and shown once owned;
// none has a collider, so none takes a press or stands in a walk, and each keeps to the walls,
// the ceiling or a surface the work never looks through.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/upgrades.hpp"
#include "game/fx/material_swap.hpp"
#include "game/fx/show_while.hpp"
#include "game/names.hpp"
#include "game/play/game_pages.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/goals.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/forge_scene.hpp"
#include "scenes/kit.hpp"
#include "scenes/progress_pages.hpp"

namespace scenes {

namespace {

using ui::Box;

void noShadows(ef::GameObject* root) {
  if (auto* r = root->getComponent<ef::Renderer>()) r->castShadows = false;
  for (ef::Transform* c : root->transform().children()) noShadows(&c->gameObject());
}

ef::Renderer* rendererAt(ef::GameObject* root, const char* path) {
  ef::Transform* t = root ? root->transform().find(path) : nullptr;
  if (!t) ef::log::error("SCENE", "no '", path, "' under '", root ? root->name() : "nothing", "'");
  return t ? t->gameObject().getComponent<ef::Renderer>() : nullptr;
}

ef::GameObject* item(ef::World& w, int n, ef::Transform* parent) {
  return prop::empty(w, std::string(game::object::UpgradePrefix) + std::to_string(n), parent, {0, 0, 0});
}

// 1: two red banners with a gold flame, either side of the furnace on the back wall.
void banners(ef::World& w, ef::GameObject* u) {
  auto cloth = mat::lit("Banner cloth", Color::hex(0xa8322a), "");
  auto gold = mat::lit("Banner gold", Palette::gold, "metal", 0.9f, 0.6f);
  for (float x : {-2.4f, 2.2f}) {
    ef::GameObject* b = prop::empty(w, "Banner", &u->transform(), {x, 2.55f, -3.97f});
    prop::mesh(w, "Rod", &b->transform(), ef::Primitive::Cylinder, {0, 0.92f, 0}, {0.04f, 0.45f, 0.04f}, gold,
               {0, 0, 90});
    prop::box(w, "Cloth", &b->transform(), {0, 0.05f, 0}, {0.74f, 1.7f, 0.02f}, cloth);
    prop::box(w, "Tail", &b->transform(), {0, -0.86f, 0}, {0.52f, 0.3f, 0.02f}, cloth, {0, 0, 45});
    prop::box(w, "Flame", &b->transform(), {0, 0.2f, 0.015f}, {0.26f, 0.4f, 0.01f}, gold, {0, 0, 45});
    prop::box(w, "Hem", &b->transform(), {0, 0.82f, 0.012f}, {0.74f, 0.06f, 0.01f}, gold);
  }
}

// 2: three round shields along the left wall, over the trophy shelf's place.
void shields(ef::World& w, ef::GameObject* u) {
  const Color faces[] = {Color::hex(0x3a5f9a), Color::hex(0x9a3a32), Color::hex(0x3a7a46)};
  auto rim = mat::lit("Shield rim", Palette::iron, "metal", 0.9f, 0.6f);
  for (int i = 0; i < 3; ++i) {
    ef::GameObject* s = prop::empty(w, "Shield", &u->transform(), {-5.96f, 2.85f, 2.2f + float(i) * 0.8f}, {0, 0, 90});
    prop::mesh(w, "Rim", &s->transform(), ef::Primitive::Cylinder, {0, 0, 0}, {0.76f, 0.04f, 0.76f}, rim);
    prop::mesh(w, "Face", &s->transform(), ef::Primitive::Cylinder, {0, 0.012f, 0}, {0.66f, 0.04f, 0.66f},
               mat::lit("Shield face", faces[i], "wood"));
    prop::mesh(w, "Boss", &s->transform(), ef::Primitive::Sphere, {0, 0.03f, 0}, {0.16f, 0.08f, 0.16f}, rim);
  }
}

// A lantern: an iron cap and base round a glowing glass.
void lantern(ef::World& w, ef::Transform* parent, const Vec3& at, const std::shared_ptr<ef::Material>& glass) {
  auto iron = mat::lit("Lantern iron", Color::hex(0x2e2a26), "metal", 0.8f, 0.4f);
  ef::GameObject* l = prop::empty(w, "Lantern", parent, at);
  prop::box(w, "Cap", &l->transform(), {0, 0.16f, 0}, {0.2f, 0.05f, 0.2f}, iron);
  prop::box(w, "Glass", &l->transform(), {0, 0.02f, 0}, {0.15f, 0.22f, 0.15f}, glass);
  prop::box(w, "Base", &l->transform(), {0, -0.11f, 0}, {0.19f, 0.04f, 0.19f}, iron);
  prop::mesh(w, "Hook", &l->transform(), ef::Primitive::Cylinder, {0, 0.28f, 0}, {0.02f, 0.1f, 0.02f}, iron);
}

// 3: lanterns on the walls, high up.
void lanterns(ef::World& w, ef::GameObject* u) {
  auto glass = mat::emissive("Lantern glass", Color::hex(0xffd080), Color::hex(0xffa030));
  for (const Vec3& at : {Vec3{-5.82f, 2.75f, -1.6f}, Vec3{-5.82f, 2.75f, 7.6f}, Vec3{-2.6f, 2.75f, 11.85f},
                         Vec3{2.6f, 2.75f, 11.85f}, Vec3{5.82f, 2.75f, 10.7f}})
    lantern(w, &u->transform(), at, glass);
}

// 5: slate slabs: the floor's own surface, darker and blue-grey.
void slateFloor(ef::GameObject* u, ef::GameObject* room) {
  auto slate = mat::lit("Slate floor", Color::hex(0x5e6873), "brick", 0.1f, 0.45f);
  slate->setTextureScale(ef::Material::kMainTex, {0.9f, 0.9f});
  u->addComponent<MaterialSwap>()->swaps.push_back({rendererAt(room, "Floor"), slate});
}

// 6: gold heads on the stone hammer and the anvil hammers, and a gold hammer on the workbench.
void goldHammers(ef::World& w, ef::GameObject* u, const ForgeParts& parts) {
  auto gold = mat::lit("Gold hammer head", Palette::gold, "metal", 1.0f, 0.8f);
  auto* swap = u->addComponent<MaterialSwap>();
  swap->swaps.push_back({rendererAt(parts.hammer, "Model/Head"), gold});
  for (ef::GameObject* head : parts.anvilHeads) swap->swaps.push_back({head->getComponent<ef::Renderer>(), gold});
  ef::GameObject* shown = prop::empty(w, "ShowHammer", &u->transform(), {-4.15f, 0.93f, -3.25f}, {0, -30, 90});
  prop::mesh(w, "Handle", &shown->transform(), ef::Primitive::Cylinder, {0, -0.1f, 0}, {0.04f, 0.24f, 0.04f},
             mat::lit("Show handle", Color::hex(0x7a4a2a), "wood"));
  prop::box(w, "Head", &shown->transform(), {0, 0.16f, 0}, {0.22f, 0.1f, 0.1f}, gold);
}

// 7: ember runes glowing on the smithy's anvil.
void glowingAnvil(ef::World& w, ef::GameObject* u, ef::GameObject* room) {
  auto ember = mat::emissive("Anvil runes", Color::hex(0xff8a24), Color::hex(0xff6a10));
  auto warm = mat::emissive("Glowing anvil", Color::hex(0x5a4a44), Color::hex(0x6a2a10));
  u->addComponent<MaterialSwap>()->swaps.push_back({rendererAt(room, "SideAnvilTop"), warm});
  for (int i = 0; i < 3; ++i)
    prop::box(w, "Rune", &u->transform(), {1.8f + float(i) * 0.3f, 0.773f, -2.0f}, {0.16f, 0.006f, 0.05f}, ember,
              {0, float(i) * 35.0f, 0});
  prop::box(w, "Band", &u->transform(), {2.1f, 0.68f, -1.787f}, {0.9f, 0.05f, 0.006f}, ember);
}

// 8: a shelf on the left wall with the best sword of each mould found.
void trophyShelf(ef::World& w, ef::GameObject* u) {
  auto wood = mat::lit("Trophy shelf", Palette::woodDark, "wood");
  auto brass = mat::lit("Trophy brass", Palette::gold, "metal", 0.9f, 0.6f);
  ef::GameObject* shelf = prop::empty(w, "TrophyShelf", &u->transform(), {-5.86f, 1.45f, 3.0f});
  ef::Transform* s = &shelf->transform();
  prop::box(w, "Board", s, {0.05f, 0, 0}, {0.3f, 0.05f, 2.2f}, wood);
  prop::box(w, "Back", s, {-0.08f, 0.45f, 0}, {0.04f, 0.9f, 2.3f}, wood);
  auto* trophies = shelf->addComponent<TrophyShelf>();
  for (int m = 1; m <= 5; ++m) {
    ef::GameObject* t = prop::empty(w, "Trophy" + std::to_string(m), s, {0.05f, 0.03f, -0.84f + float(m - 1) * 0.42f});
    ef::Transform* tt = &t->transform();
    prop::box(w, "Stand", tt, {0, 0.03f, 0}, {0.16f, 0.06f, 0.16f}, brass);
    float len = 0.45f + float(m % 3) * 0.08f;
    ef::GameObject* blade = prop::box(w, "Blade", tt, {0, 0.17f + len * 0.5f, 0}, {0.012f, len, 0.05f},
                                      mat::lit("Trophy blade", Palette::steel, "metal", 1.0f, 0.8f));
    prop::box(w, "Guard", tt, {0, 0.16f, 0}, {0.03f, 0.03f, 0.16f}, brass);
    prop::box(w, "Grip", tt, {0, 0.1f, 0}, {0.025f, 0.1f, 0.025f}, mat::lit("Trophy grip", Color::hex(0x3b2a1a), ""));
    ef::GameObject* gem = prop::mesh(w, "Gem", tt, ef::Primitive::Sphere, {0.02f, 0.16f, 0}, ef::Vec3(0.04f),
                                     mat::lit("Trophy gem", Palette::stone, ""));
    trophies->trophies.emplace_back(t);
    trophies->gems.emplace_back(gem->getComponent<ef::MeshRenderer>());
    trophies->blades.emplace_back(blade->getComponent<ef::MeshRenderer>());
  }
}

// 10: a brass ring of candles under the middle beam, above where the camera looks.
void chandelier(ef::World& w, ef::GameObject* u) {
  auto brass = mat::lit("Chandelier brass", Color::hex(0xc89a3a), "metal", 0.9f, 0.6f);
  auto wax = mat::lit("Candle wax", Palette::cream, "");
  auto flame = mat::emissive("Candle flame", Color::hex(0xffd070), Color::hex(0xffb040));
  ef::GameObject* c = prop::empty(w, "Chandelier", &u->transform(), {0, 3.62f, 4.8f});
  prop::mesh(w, "Chain", &c->transform(), ef::Primitive::Cylinder, {0, 0.22f, 0}, {0.03f, 0.22f, 0.03f}, brass);
  prop::mesh(w, "Ring", &c->transform(), ef::Primitive::Cylinder, {0, 0, 0}, {1.1f, 0.03f, 1.1f}, brass);
  for (int i = 0; i < 6; ++i) {
    float a = float(i) * 60.0f * ef::kDeg2Rad;
    Vec3 at{std::sin(a) * 0.5f, 0.08f, std::cos(a) * 0.5f};
    prop::mesh(w, "Candle", &c->transform(), ef::Primitive::Cylinder, at, {0.05f, 0.07f, 0.05f}, wax);
    prop::mesh(w, "Flame", &c->transform(), ef::Primitive::Sphere, at + Vec3{0, 0.1f, 0}, {0.035f, 0.06f, 0.035f},
               flame);
  }
}

// 11: gold trim along the front of the rack's shelves and a crown along its top.
void goldenRack(ef::World& w, ef::GameObject* u) {
  auto gold = mat::lit("Rack gold", Palette::gold, "metal", 1.0f, 0.75f);
  for (int row = 0; row < 3; ++row) {
    float y = rackPlace(row * 8 + 1).y - 0.02f;
    prop::box(w, "Trim", &u->transform(), {5.655f, y, 5}, {0.012f, 0.05f, 8.4f}, gold);
  }
  prop::box(w, "Crown", &u->transform(), {5.88f, 3.56f, 5}, {0.1f, 0.1f, 8.7f}, gold);
}

}  // namespace

void buildForgeProgress(ef::World& w, ForgeParts& parts) {
  const PlayHud& hud = *parts.hud;
  GamePlayScript* gp = hud.controller;
  auto* pages = w.createObject("GamePages")->addComponent<GamePages>();
  pages->click = gp ? gp->click.get() : nullptr;

  // The second row, under the shop, bag and book buttons.
  ef::GameObject& h = *hud.hudRoot;
  auto round = [&](const char* name, const char* op, float x, const char* icon) {
    return ui::button(h, name, pages, op, "", {x, -270, 140, 140, 1.0f, 1.0f}, Palette::slate, "", icon);
  };
  ef::Button* collectionBtn = round("CollectionButton", "BtnCollection", -610, "cards");
  ef::Button* goalsBtn = round("GoalsButton", "BtnGoals", -440, "trophy");
  ef::Button* upgradesBtn = round("UpgradesButton", "BtnUpgrades", -270, "pennant");
  auto* walking = w.createObject("ProgressButtonsCue")->addComponent<ShowWhile>();
  ef::Ref<ef::GameObject> station(parts.station);
  walking->condition = [station] { return !station || !station->activeInScene(); };
  walking->objects = {&collectionBtn->gameObject(), &goalsBtn->gameObject(), &upgradesBtn->gameObject()};

  // The pages, over the interface and under the loading panel.
  ef::GameObject& canvas = *hud.canvas;
  pages->collection = collectionPage(canvas, *pages);
  pages->goals = goalsPage(canvas, *pages, pages->click.get());
  pages->upgrades = upgradesPage(canvas, *pages);
  if (gp && gp->loading)
    for (ef::GameObject* p : {pages->collection.get(), pages->goals.get(), pages->upgrades.get()})
      p->transform().setSiblingIndex(gp->loading->transform().siblingIndex());

  auto* tracker = w.createObject("GoalTracker")->addComponent<GoalTracker>();
  tracker->toast = hud.toast;
  tracker->toastText = hud.toastText;
  goalsBadge(goalsBtn->gameObject(), *tracker);
  // The toast waits while a panel is open (it would lie over their buttons) and while the
  // station is on (the work fills the screen).
  tracker->waitWhile.push_back(parts.station);
  if (gp)
    for (const auto& p : gp->popups)
      if (p) tracker->waitWhile.push_back(p);
  for (const auto& p : {pages->collection, pages->goals, pages->upgrades}) tracker->waitWhile.push_back(p);
  if (parts.handler) {
    tracker->waitWhile.push_back(parts.handler->swordSpecification);
    tracker->waitWhile.push_back(parts.handler->limitPopup);
  }

  // The upgrades in the room, and the runner's outfits.
  ef::GameObject* decor = prop::empty(w, "SmithyUpgrades", nullptr, {0, 0, 0});
  auto* shown = decor->addComponent<SmithyUpgrades>();
  shown->items = runnerOutfits(w, *parts.rig.player);
  ef::Transform* d = &decor->transform();
  auto place = [&](int n, auto&& build) {
    ef::GameObject* u = item(w, n, d);
    build(u);
    noShadows(u);
    u->setActive(false);
    shown->items[size_t(n - 1)] = u;
  };
  place(1, [&](ef::GameObject* u) { banners(w, u); });
  place(2, [&](ef::GameObject* u) { shields(w, u); });
  place(3, [&](ef::GameObject* u) { lanterns(w, u); });
  place(5, [&](ef::GameObject* u) { slateFloor(u, parts.room); });
  place(6, [&](ef::GameObject* u) { goldHammers(w, u, parts); });
  place(7, [&](ef::GameObject* u) { glowingAnvil(w, u, parts.room); });
  place(8, [&](ef::GameObject* u) { trophyShelf(w, u); });
  place(10, [&](ef::GameObject* u) { chandelier(w, u); });
  place(11, [&](ef::GameObject* u) { goldenRack(w, u); });
}

}  // namespace scenes
