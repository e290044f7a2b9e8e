// The forge run's controller and everything around the finished sword: the rack of 24 places
// with one rack model per mould, the description and limit popups, the forge button, the
// anvil hammers' strike, and the inventory and shop panels.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/prefab.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/ui.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/inventory_shop.hpp"
#include "game/forge/minerals.hpp"
#include "game/forge/rack_looks.hpp"
#include "game/forge/sword_shapes.hpp"
#include "game/forge/sword_store.hpp"
#include "game/fx/show_while.hpp"
#include "game/fx/sounds.hpp"
#include "game/names.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/level_setup.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/forge_scene.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace shape = game::shape;

namespace {

using ui::Box;

ef::GameObject* body(ef::GameObject* popup) { return &popup->transform().find("Body")->gameObject(); }

constexpr float kRackScale = 0.66f;  // rack swords are two thirds of full size: the tallest fits a row

// A rack model: an upright sword standing on its pommel (the clone's position), its flat side to
// the room, scaled small so its appear tween grows it.
ef::Prefab rackPrefab(int mould) {
  return {
      shape::swordShape(mould).name, [mould](ef::World& w) {
        const shape::SwordShape& s = shape::swordShape(mould);
        const float k = kRackScale;
        ef::GameObject* root = w.createObject(std::string("Rack ") + s.name);
        root->transform().setLocalScale(ef::Vec3(0.15f));
        float hilt = (s.guardDepth + s.grip + s.pommel) * k;
        // The sword's own frame: blade toward +z from the guard, turned upright.
        ef::GameObject* model = prop::empty(w, "Model", &root->transform(), {0, hilt, 0}, {270, 90, 0});
        ef::Transform* m = &model->transform();
        auto steel = mat::lit("Rack steel", Palette::steel, "metal", 1.0f, 0.85f);
        auto guardMat = mat::lit("Rack guard", s.guardColor, "metal", 0.9f, 0.6f);
        prop::custom(w, "Blade", m, shape::bladeMesh(s, 0.012f), {0, 0, 0}, {k, 1, k}, steel);
        prop::box(w, "Guard", m, {0, 0, -s.guardDepth * k * 0.5f}, {s.guard * k, 0.03f, s.guardDepth * k}, guardMat);
        prop::box(w, "Grip", m, {0, 0, -(s.guardDepth + s.grip * 0.5f) * k}, {0.025f, 0.025f, s.grip * k},
                  mat::lit("Rack grip", s.gripColor, "stripes"));
        prop::mesh(w, "Pommel", m, ef::Primitive::Sphere, {0, 0, -hilt + s.pommel * k * 0.5f}, ef::Vec3(s.pommel * k),
                   guardMat);
        // The grade's gem, set in the guard on the side that faces the room.
        ef::GameObject* gem = prop::mesh(w, "Gem", m, ef::Primitive::Sphere, {0, 0.018f, -s.guardDepth * k * 0.5f},
                                         {0.05f, 0.03f, 0.05f}, mat::lit("Rack gem", Palette::stone, "", 0.3f, 0.9f));
        float len = s.length() * k;
        root->addComponent<ef::BoxCollider>(ef::Vec3(0.08f, len, std::max(s.guard, s.width) * k + 0.04f),
                                            ef::Vec3(0, len * 0.5f, 0));
        root->addComponent<SwordDescription>();
        root->addComponent<GradeGem>()->gem = gem->getComponent<ef::MeshRenderer>();
        return root;
      }};
}

}  // namespace

ef::Vec3 rackPlace(int slot) {
  // Rows from the bottom, eight places each along the wall, a metre apart.
  constexpr float kRowTop[3] = {0.5f, 1.52f, 2.54f};
  int row = std::clamp((slot - 1) / 8, 0, 2), col = std::clamp((slot - 1) % 8, 0, 7);
  return {5.845f, kRowTop[row], 1.5f + float(col)};
}

// A step and a half back from the place and to its left (seen from the room), turned to it: the
// rack's view looks past the character's shoulder, never through it.
ef::Vec3 rackReturnSpot(int slot) {
  ef::Vec3 p = rackPlace(slot);
  return {p.x - 2.3f, 0, p.z - 1.4f};
}

float rackReturnYaw(int slot) {
  ef::Vec3 d = rackPlace(slot) - rackReturnSpot(slot);
  return std::atan2(d.x, d.z) * ef::kRad2Deg;
}

namespace {

// The rack along the right wall: three shelves of eight places. Each sword stands on its shelf,
// leaning on the board between two pegs.
ef::GameObject* buildRack(ef::World& w) {
  ef::GameObject* rack = prop::empty(w, "Rack", nullptr, {5.75f, 0, 5});
  ef::Transform* r = &rack->transform();
  auto wood = mat::lit("Rack wood", Palette::woodDark, "wood");
  auto peg = mat::lit("Peg", Color::hex(0x3b2a1a), "");
  prop::box(w, "Board", r, {0.15f, 1.95f, 0}, {0.06f, 3.1f, 8.6f}, wood);
  for (int row = 0; row < 3; ++row) {
    ef::GameObject* shelf = prop::box(w, "Shelf" + std::to_string(row), r, {0.02f, rackPlace(row * 8 + 1).y - 0.02f, 0},
                                      {0.22f, 0.04f, 8.4f}, wood);
    shelf->addComponent<ef::BoxCollider>(ef::Vec3(1));
  }
  auto* populate = rack->addComponent<PopulateSwords>();
  for (int m = 1; m <= 5; ++m) populate->swords.push_back(rackPrefab(m));
  for (int slot = 1; slot <= 24; ++slot) {
    ef::Vec3 p = rackPlace(slot);
    populate->postions.emplace_back(prop::empty(w, "RackPlace" + std::to_string(slot), nullptr, p));
    ef::Vec3 local = p - rack->transform().position();
    for (float side : {-0.14f, 0.14f})
      prop::mesh(w, "Peg", r, ef::Primitive::Cylinder, {0.05f, local.y + 0.3f, local.z + side}, {0.03f, 0.16f, 0.03f},
                 peg, {0, 0, 90});
  }
  return rack;
}

}  // namespace

// A sword drawn flat on a panel, point to the right: the blade, its point, the guard with the
// grade's gem, the grip and the pommel (DescriptionLook lays them out).
SwordDrawing drawSword(ef::GameObject& parent, const ui::Box& at) {
  ef::GameObject& p = ui::element(parent, "SwordPicture", at)->gameObject();
  auto part = [&](const char* name, Color c, const char* sprite) {
    ef::Image* img = ui::panel(p, name, {0, 0, 10, 10}, c, sprite);
    img->takesPresses = false;
    return img;
  };
  SwordDrawing d;
  ef::Image* blade = part("BladeDrawing", Palette::steel, "");
  ef::Image* point = part("PointDrawing", Palette::steel, "");
  point->transform().setLocalEulerAngles({0, 0, 45});
  ef::Image* grip = part("GripDrawing", Palette::woodDark, "rounded");
  ef::Image* pommel = part("PommelDrawing", Palette::gold, "circle");
  ef::Image* guard = part("GuardDrawing", Palette::gold, "rounded");
  ef::Image* gem = part("GemDrawing", Palette::stone, "gem");
  d.blade = blade->getComponent<ef::RectTransform>();
  d.point = point->getComponent<ef::RectTransform>();
  d.grip = grip->getComponent<ef::RectTransform>();
  d.pommel = pommel->getComponent<ef::RectTransform>();
  d.guard = guard->getComponent<ef::RectTransform>();
  d.gem = gem->getComponent<ef::RectTransform>();
  d.guardImg = guard;
  d.gripImg = grip;
  d.pommelImg = pommel;
  d.gemImg = gem;
  d.bladeImg = blade;
  d.pointImg = point;
  return d;
}

namespace {

// The description popup of a rack sword, wired to the controller.
void buildDescriptionPopup(ef::GameObject& canvas, ForgeHandler& fh) {
  ef::GameObject* descPopup = ui::popup(canvas, "SwordDescriptionPopup", 880, 1040, "");
  ef::GameObject* sb = body(descPopup);
  ui::panel(*sb, "PictureBack", {0, 320, 760, 200}, Color::hex(0x3a2a20), "rounded")->takesPresses = false;
  auto* look = descPopup->addComponent<DescriptionLook>();
  look->picture = drawSword(*sb, {0, 320, 700, 180});
  fh.nameText = ui::label(*sb, "nameText", "", {0, 150, 760, 100}, 72, Palette::ink, true);
  ui::panel(*sb, "RankBack", {0, 50, 420, 90}, Color::hex(0x3a2a20), "bar")->takesPresses = false;
  fh.rankText = ui::label(*sb, "rankText", "", {0, 50, 400, 80}, 54, Palette::cream, true);
  ui::gradeBadge(*fh.rankText, {-265, 0, 84, 84});
  look->rank = fh.rankText;
  ui::panel(*sb, "CoinIcon", {-150, -60, 76, 76}, Palette::gold, "coin")->takesPresses = false;
  fh.priceText = ui::label(*sb, "priceText", "", {95, -60, 380, 90}, 56, Palette::ink, true, ef::TextAlign::MiddleLeft);
  fh.priceText->wrap = false;
  ui::button(*sb, "SellButton", &fh, "SellSword", "", {-200, 130, 340, 150, 0.5f, 0.0f}, Palette::leaf, "Sell", "coin",
             52);
  ui::button(*sb, "CloseButton", &fh, "ClosePopup", "", {200, 130, 340, 150, 0.5f, 0.0f}, Palette::slate, "Close", "",
             52);
  descPopup->setActive(false);
  fh.swordSpecification = descPopup;
}

// The popup for a full rack.
void buildLimitPopup(ef::GameObject& canvas, ForgeHandler& fh) {
  ef::GameObject* limit = ui::popup(canvas, "limitPopup", 860, 700, "The rack is full");
  ef::GameObject* lb = body(limit);
  ui::label(*lb, "Message", "Sell a sword to make room for a new one.", {0, 40, 760, 200}, 46, Palette::ink)->wrap =
      true;
  auto* closer = limit->addComponent<HidePanel>();
  closer->target = limit;
  ui::button(*lb, "OkButton", closer, "BtnClose", "", {0, 130, 360, 150, 0.5f, 0.0f}, Palette::leaf, "OK", "check", 52);
  limit->setActive(false);
  fh.limitPopup = limit;
}

// Each anvil hammer's head straightens the bend points it strikes.
void buildAnvilStrikes(ForgeParts& parts) {
  auto finished = mat::lit("Finished steel", Palette::steel, "metal", 1.0f, 0.9f);
  auto wrapped = mat::lit("Wrapped grip", Color::hex(0x2f1c12), "stripes");
  for (size_t i = 0; i < parts.anvilHeads.size(); ++i) {
    auto* hit = parts.anvilHeads[i]->addComponent<HitSword>();
    hit->part = parts.anvilSparks[i];
    hit->smr = parts.riggedRenderer;
    hit->mr = parts.grip->getComponent<ef::MeshRenderer>();
    hit->mat = finished;
    hit->mats = {wrapped};
  }
}

// Inventory: eight minerals and four grades.
void buildInventory(ef::GameObject& panel) {
  ef::GameObject* inv = body(&panel);
  auto* inventory = panel.addComponent<InventoryHandler>();
  struct Row {
    const char* field;
    const char* caption;
    Color color;
    ef::Ref<ef::Text> InventoryHandler::*label;
  };
  const Row rows[12] = {{"tin", "Tin", Color::hex(0xb8b4aa), &InventoryHandler::tin},
                        {"silver", "Silver", Color::hex(0xcfd6dc), &InventoryHandler::silver},
                        {"copper", "Copper", Color::hex(0xc8703a), &InventoryHandler::copper},
                        {"gold", "Gold", Color::hex(0xf4c430), &InventoryHandler::gold},
                        {"iron", "Iron", Color::hex(0x6d5048), &InventoryHandler::iron},
                        {"daimond", "Diamond", Color::hex(0xd8f4ff), &InventoryHandler::daimond},
                        {"steel", "Steel", Color::hex(0x8ea2b4), &InventoryHandler::steel},
                        {"glass", "Glass", Color::hex(0x8fd6e8), &InventoryHandler::glass},
                        {"CS", "Common swords", gradeColor("Common"), &InventoryHandler::CS},
                        {"UCS", "Uncommon swords", gradeColor("Uncommon"), &InventoryHandler::UCS},
                        {"RS", "Rare swords", gradeColor("Rare"), &InventoryHandler::RS},
                        {"ES", "Epic swords", gradeColor("Epic"), &InventoryHandler::ES}};
  for (int i = 0; i < 12; ++i) {
    float y = -190 - float(i) * 100;
    bool sword = i >= 8;
    ui::panel(*inv, std::string(rows[i].field) + "Icon", {-300, y, 70, 70, 0.5f, 1.0f}, rows[i].color,
              sword ? "sword" : "gem")
        ->takesPresses = false;
    ui::label(*inv, std::string(rows[i].field) + "Caption", rows[i].caption, {-20, y, 420, 80, 0.5f, 1.0f}, 44,
              Palette::ink, false, ef::TextAlign::MiddleLeft);
    inventory->*rows[i].label = ui::label(*inv, rows[i].field, "0", {280, y, 160, 80, 0.5f, 1.0f}, 48, Palette::ink,
                                          true, ef::TextAlign::MiddleRight);
  }
}

// Shop: a coin balance and two pages behind two tabs. Nothing here is bought or sold: the
// mineral page says what the minerals are worth, the sword page what the rack's swords fetch;
// swords are sold from the rack.
void buildShop(ef::GameObject& panel, ef::GameObject* rack) {
  ef::GameObject* shopBody = body(&panel);
  auto* shop = panel.addComponent<ShopHandler>();
  ui::panel(*shopBody, "CoinIcon", {-110, -200, 90, 90, 0.5f, 1.0f}, Palette::gold, "coin")->takesPresses = false;
  shop->coins = ui::label(*shopBody, "coins", "0", {80, -200, 240, 100, 0.5f, 1.0f}, 64, Palette::ink, true,
                          ef::TextAlign::MiddleLeft);
  auto tab = [&](const std::string& name, const char* op, float x, const char* caption, Color c) {
    ef::Image* outline =
        ui::panel(*shopBody, name + "Outline", {x, -340, 350, 164, 0.5f, 1.0f}, Palette::gold, "rounded");
    outline->takesPresses = false;
    ui::button(*shopBody, name + "Tab", shop, op, "", {x, -340, 320, 140, 0.5f, 1.0f}, c, caption, "", 48);
    return &outline->gameObject();
  };
  ef::GameObject* buyOutline = tab("buy", "BtnBuyItems", -190, "Minerals", Palette::ember);
  ef::GameObject* sellOutline = tab("sell", "BtnSellItems", 190, "Swords", Palette::slate);

  // A page: a heading and lines of text with an icon, drawn on the paper (not as buttons).
  auto page = [&](const std::string& name, const std::string& heading) {
    ef::GameObject& p = ui::element(*shopBody, name, {0, -155, 780, 900, 0.5f, 0.5f})->gameObject();
    ui::label(p, "Heading", heading, {0, 400, 760, 80}, 40, Palette::emberDark, true)->wrap = true;
    return &p;
  };
  auto line = [&](ef::GameObject& p, int i, const std::string& text, const std::string& price, Color icon,
                  const char* sprite) {
    float y = 320 - float(i) * 78;
    ef::GameObject& row = ui::element(p, "Row" + std::to_string(i), {0, y, 760, 70})->gameObject();
    ui::panel(row, "Rule", {0, -37, 740, 3}, Color{0.42f, 0.3f, 0.2f, 0.25f}, "")->takesPresses = false;
    ui::panel(row, "Gem", {-340, 0, 54, 54}, icon, sprite)->takesPresses = false;
    // The name and the price each keep to their side of the line.
    ef::Text* t = ui::label(row, "Name", text, {-70, 0, 470, 70}, 38, Palette::ink, true, ef::TextAlign::MiddleLeft);
    t->wrap = false;
    ui::label(row, "Price", price, {280, 0, 200, 70}, 38, Palette::emberDark, true, ef::TextAlign::MiddleRight)->wrap =
        false;
    return t;
  };

  ef::GameObject* buyPage = page("buyItemsPopup", "What each mineral adds to a sword's price");
  int i = 0;
  for (const MineralKind& k : mineralKinds()) {
    std::string n(k.name == game::mineral::Daimond ? "Diamond" : k.name);
    line(*buyPage, i++, n, std::to_string(k.price) + " coins", k.color, "gem");
  }
  ui::label(*buyPage, "Note", "A sword is worth the sum of the first three minerals in the bowl.", {0, -330, 740, 110},
            38, Palette::ink)
      ->wrap = true;

  ef::GameObject* sellPage = page("sellItemsPopup", "What the swords on your rack fetch");
  auto* prices = sellPage->addComponent<RackPrices>();
  prices->rack = rack;
  for (int r = 0; r < 8; ++r) prices->rows.emplace_back(line(*sellPage, r, "", "", Palette::stone, "gem"));
  prices->more = ui::label(*sellPage, "More", "", {0, -300, 740, 70}, 38, Palette::ink);
  ui::label(*sellPage, "Note", "Tap a sword on the rack to sell it.", {0, -370, 740, 70}, 38, Palette::ink)->wrap =
      true;

  sellPage->setActive(false);
  sellOutline->setActive(false);
  shop->buyItemsPopup = buyPage;
  shop->buyOutline = buyOutline;
  shop->sellItemsPopup = sellPage;
  shop->sellOutline = sellOutline;
}

}  // namespace

void buildForgeRun(ef::World& w, ForgeParts& parts) {
  const PlayHud& hud = *parts.hud;
  w.createObject("Sword")->addComponent<Sword>();
  auto* fh = w.createObject("ForgeHandler")->addComponent<ForgeHandler>();
  parts.handler = fh;
  fh->forge = parts.station;
  fh->joystick = parts.joystick;
  // The forge button, inside the entry panel the forward probe shows.
  // The forge button inside the entry panel the forward probe shows; the run hides the panel
  // with the button, so nothing of it stays over the station.
  ui::button(*parts.forgeEntry, "forgeButton", fh, "StartForge", "", {0, -70, 520, 150}, Palette::ember, "Forge",
             "hammer", 60);
  fh->forgeButton = parts.forgeEntry;
  parts.forgeButton = parts.forgeEntry;

  ef::GameObject* rack = buildRack(w);
  buildDescriptionPopup(*hud.canvas, *fh);
  buildLimitPopup(*hud.canvas, *fh);
  buildAnvilStrikes(parts);
  buildInventory(*hud.inventoryPanel);
  buildShop(*hud.shopPanel, rack);
  buildHelpBook(*hud.helpPanel);
  trackPopupPointer(parts, {fh->swordSpecification.get(), fh->limitPopup.get()});

  soundObject(w, game::sound::SwordHit, game::sounds::hit(), 0.9f);
  soundObject(w, game::sound::Victory, game::sounds::fanfare(), 1.0f);
  soundObject(w, game::sound::Limit, game::sounds::limitBuzz(), 0.9f);
  soundObject(w, game::sound::Page, game::sounds::pageTurn(), 0.9f);
}

}  // namespace scenes
