// The forge run's controller and everything around the finished sword: the rack of 24 places
// with one rack model per mould, the description and limit popups, the forge button, the
// anvil hammers' strike, and the inventory and shop panels.
#include "engine/physics/collider.hpp"
#include "engine/ui/ui.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/inventory_shop.hpp"
#include "game/forge/minerals.hpp"
#include "game/forge/sword_store.hpp"
#include "game/names.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/level_setup.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

using ui::Box;

ef::GameObject* body(ef::GameObject* popup) { return &popup->transform().find("Body")->gameObject(); }

struct RackModel {
  const char* name;
  float bladeLength;
  float bladeWidth;
  Color guard;
  Color grip;
};

// Mould 1 to 5: "Jian", "Excalibur", "Long Sword", "Claymore", "Short Sword".
const RackModel kRackModels[5] = {
    {"Jian", 0.72f, 0.07f, Color::hex(0x4f8a5b), Color::hex(0x2e3b2a)},
    {"Excalibur", 0.9f, 0.1f, Color::hex(0xf2b632), Color::hex(0x3a4a8a)},
    {"Long Sword", 0.98f, 0.08f, Color::hex(0x9aa4ae), Color::hex(0x5a3220)},
    {"Claymore", 1.12f, 0.12f, Color::hex(0x7a5a3a), Color::hex(0x3b2a1a)},
    {"Short Sword", 0.56f, 0.09f, Color::hex(0xc0463a), Color::hex(0x4a2e1a)},
};

// A rack model: an upright sword (blade along +y), scaled small so its appear tween grows it.
ef::Prefab rackPrefab(int mould) {
  const RackModel m = kRackModels[mould];
  return {
      m.name, [m](ef::World& w) {
        ef::GameObject* root = w.createObject(std::string("Rack ") + m.name);
        root->transform().setLocalScale(ef::Vec3(0.15f));
        auto steel = mat::lit("Rack steel", Palette::steel, "metal", 1.0f, 0.85f);
        prop::box(w, "Blade", &root->transform(), {0, 0.12f + m.bladeLength * 0.5f, 0},
                  {0.02f, m.bladeLength, m.bladeWidth}, steel);
        prop::box(w, "Guard", &root->transform(), {0, 0.1f, 0}, {0.04f, 0.04f, m.bladeWidth * 3.2f},
                  mat::lit("Rack guard", m.guard, "metal", 0.9f, 0.6f));
        prop::box(w, "Grip", &root->transform(), {0, -0.02f, 0}, {0.04f, 0.2f, 0.04f}, mat::lit("Rack grip", m.grip));
        root->addComponent<ef::BoxCollider>(ef::Vec3(0.12f, m.bladeLength + 0.35f, m.bladeWidth * 3.2f),
                                            ef::Vec3(0, m.bladeLength * 0.5f, 0));
        root->addComponent<SwordDescription>();
        return root;
      }};
}

// The rack along the right wall: three rows of eight places, one rack model per mould.
void buildRack(ef::World& w) {
  ef::GameObject* rack = prop::empty(w, "Rack", nullptr, {5.75f, 0, 5});
  auto wood = mat::lit("Rack wood", Palette::woodDark, "wood");
  prop::box(w, "Board", &rack->transform(), {0.1f, 1.65f, 0}, {0.08f, 2.4f, 8.6f}, wood);
  for (int row = 0; row < 3; ++row)
    prop::box(w, "Shelf" + std::to_string(row), &rack->transform(), {-0.05f, 0.72f + float(row) * 0.75f, 0},
              {0.22f, 0.04f, 8.4f}, wood);
  auto* populate = rack->addComponent<PopulateSwords>();
  for (int m = 0; m < 5; ++m) populate->swords.push_back(rackPrefab(m));
  for (int slot = 0; slot < 24; ++slot) {
    int row = slot / 8, col = slot % 8;
    ef::Vec3 p{5.6f, 0.78f + float(row) * 0.75f, 1.5f + float(col) * 1.0f};
    populate->postions.emplace_back(prop::empty(w, "RackPlace" + std::to_string(slot + 1), nullptr, p));
  }
}

// The description popup of a rack sword, wired to the controller.
void buildDescriptionPopup(ef::GameObject& canvas, ForgeHandler& fh) {
  ef::GameObject* descPopup = ui::popup(canvas, "SwordDescriptionPopup", 860, 900, "");
  ef::GameObject* sb = body(descPopup);
  fh.nameText = ui::label(*sb, "nameText", "", {0, 300, 760, 110}, 72, Palette::ink, true);
  fh.rankText = ui::label(*sb, "rankText", "", {0, 180, 760, 90}, 56, Palette::emberDark, true);
  fh.priceText = ui::label(*sb, "priceText", "", {0, 70, 760, 90}, 56, Palette::ink);
  ui::panel(*sb, "CoinIcon", {-250, 70, 80, 80}, Palette::gold, "coin")->takesPresses = false;
  ui::button(*sb, "SellButton", &fh, "SellSword", "", {-190, 130, 320, 150, 0.5f, 0.0f}, Palette::leaf, "Sell", "coin",
             52);
  ui::button(*sb, "CloseButton", &fh, "ClosePopup", "", {190, 130, 320, 150, 0.5f, 0.0f}, Palette::slate, "Close", "",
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

// The congratulation message (shown once the grade is decided, until the reload) and the
// finished sword's notice.
void buildSwordMessages(ef::GameObject& hud, ForgeParts& parts) {
  ef::Text* swordText = ui::label(hud, "swordText", "", {0, -300, 980, 150, 0.5f, 1.0f}, 58, Palette::gold, true);
  swordText->wrap = true;
  parts.counter->swordText = swordText;
  ef::Image* done =
      ui::panel(hud, "SwordReady", {0, 560, 900, 220, 0.5f, 0.0f}, Color{0.1f, 0.07f, 0.05f, 0.72f}, "rounded");
  done->takesPresses = false;
  ui::label(done->gameObject(), "Title", "Your sword is ready!", {0, 30, 860, 110}, 64, Palette::cream, true);
  ui::label(done->gameObject(), "Subtitle", "It goes on your rack.", {0, -60, 860, 80}, 42, Palette::sand);
  done->gameObject().setActive(false);
  parts.tools->popup = &done->gameObject();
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
                        {"CS", "Common swords", Palette::stone, &InventoryHandler::CS},
                        {"UCS", "Uncommon swords", Palette::leaf, &InventoryHandler::UCS},
                        {"RS", "Rare swords", Color::hex(0x4a7fd0), &InventoryHandler::RS},
                        {"ES", "Epic swords", Color::hex(0x9a5ad0), &InventoryHandler::ES}};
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

// Shop: a coin balance and two pages behind two tabs.
void buildShop(ef::GameObject& panel) {
  ef::GameObject* shopBody = body(&panel);
  auto* shop = panel.addComponent<ShopHandler>();
  ui::panel(*shopBody, "CoinIcon", {-120, -200, 90, 90, 0.5f, 1.0f}, Palette::gold, "coin")->takesPresses = false;
  shop->coins = ui::label(*shopBody, "coins", "0", {60, -200, 260, 100, 0.5f, 1.0f}, 64, Palette::ink, true,
                          ef::TextAlign::MiddleLeft);
  ef::Image* buyOutline =
      ui::panel(*shopBody, "buyOutline", {-190, -340, 330, 130, 0.5f, 1.0f}, Palette::gold, "rounded");
  buyOutline->takesPresses = false;
  ui::button(*shopBody, "BuyTab", shop, "BtnBuyItems", "", {-190, -340, 300, 110, 0.5f, 1.0f}, Palette::ember, "Buy",
             "", 50);
  ef::Image* sellOutline =
      ui::panel(*shopBody, "sellOutline", {190, -340, 330, 130, 0.5f, 1.0f}, Palette::gold, "rounded");
  sellOutline->takesPresses = false;
  ui::button(*shopBody, "SellTab", shop, "BtnSellItems", "", {190, -340, 300, 110, 0.5f, 1.0f}, Palette::slate, "Sell",
             "", 50);
  auto page = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& items) {
    ef::GameObject& p = ui::element(*shopBody, name, {0, -100, 740, 820, 0.5f, 0.5f})->gameObject();
    for (size_t i = 0; i < items.size(); ++i) {
      float y = 300 - float(i) * 150;
      ui::panel(p, "Item" + std::to_string(i), {0, y, 720, 130}, Color::hex(0xead2a8), "rounded")->takesPresses = false;
      ui::label(p, "ItemName" + std::to_string(i), items[i].first, {-120, y, 440, 100}, 44, Palette::ink, true,
                ef::TextAlign::MiddleLeft);
      ui::label(p, "ItemPrice" + std::to_string(i), items[i].second, {250, y, 200, 100}, 44, Palette::emberDark, true,
                ef::TextAlign::MiddleRight);
    }
    return &p;
  };
  ef::GameObject* buyPage = page("buyItemsPopup", {{"Iron ore", "20 coins"},
                                                   {"Copper ore", "25 coins"},
                                                   {"Gold ore", "90 coins"},
                                                   {"Diamond", "150 coins"},
                                                   {"Whetstone", "40 coins"}});
  ef::GameObject* sellPage = page("sellItemsPopup", {{"Common sword", "30 coins"},
                                                     {"Uncommon sword", "55 coins"},
                                                     {"Rare sword", "95 coins"},
                                                     {"Epic sword", "135 coins"}});
  sellPage->setActive(false);
  sellOutline->gameObject().setActive(false);
  shop->buyItemsPopup = buyPage;
  shop->buyOutline = &buyOutline->gameObject();
  shop->sellItemsPopup = sellPage;
  shop->sellOutline = &sellOutline->gameObject();
}

}  // namespace

void buildForgeRun(ef::World& w, ForgeParts& parts) {
  const PlayHud& hud = *parts.hud;
  w.createObject("Sword")->addComponent<Sword>();
  auto* fh = w.createObject("ForgeHandler")->addComponent<ForgeHandler>();
  fh->forge = parts.station;
  fh->joystick = parts.joystick;
  // The forge button, inside the entry panel the forward probe shows.
  fh->forgeButton = &ui::button(*parts.forgeEntry, "forgeButton", fh, "StartForge", "", {0, -40, 520, 150},
                                Palette::ember, "Forge", "hammer", 60)
                         ->gameObject();
  parts.forgeButton = fh->forgeButton.get();

  buildRack(w);
  buildDescriptionPopup(*hud.canvas, *fh);
  buildLimitPopup(*hud.canvas, *fh);
  buildSwordMessages(*hud.hudRoot, parts);
  buildAnvilStrikes(parts);
  buildInventory(*hud.inventoryPanel);
  buildShop(*hud.shopPanel);
  buildHelpBook(*hud.helpPanel);
  trackPopupPointer(parts, {fh->swordSpecification.get(), fh->limitPopup.get()});

  soundObject(w, game::sound::SwordHit, ef::clips::hit(), 0.9f);
  soundObject(w, game::sound::Victory, ef::clips::fanfare(), 1.0f);
  soundObject(w, game::sound::Limit, ef::clips::limitBuzz(), 0.9f);
  soundObject(w, game::sound::Page, ef::clips::pageTurn(), 0.9f);
}

}  // namespace scenes
