/*
 * Sells cosmetic upgrades for coins and shows the ones that were bought. Ownership and balance
 * live in _PlayerPrefs, and the shop and the room do not refer to each other: a purchase writes
 * the store, and SmithyUpgrades picks it up on a later update because the store's revision has
 * moved. TrophyShelf stands apart from the purchases and reads the sword collection once, at
 * start.
 */
#include "game/forge/upgrades.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "game/forge/sword_collection.hpp"
#include "game/forge/sword_sale.hpp"
#include "game/fx/palette.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/player_prefs.hpp"

namespace upgrades {

// An entry's position is also its stored number, so inserting or reordering entries would turn
// what a player already owns into something else.
const std::vector<Upgrade>& all() {
  // Cheapest first; each one only changes how the smithy or the smith looks.
  static const std::vector<Upgrade> kAll = {
      {"Wall banners", "Red banners either side of the furnace", 100, "pennant", 0xc0463a},
      {"Round shields", "Three shields along the left wall", 200, "shield", 0x8fa4b8},
      {"Hanging lanterns", "Warm lanterns on the walls", 300, "lantern", 0xffc060},
      {"Blue work clothes", "A blue shirt and a belt for your smith, on the courses too", 400, "shirt", 0x3a78c8},
      {"Slate floor", "Dark slate slabs instead of the flagstones", 500, "tiles", 0x6b7684},
      {"Gold hammer finish", "Golden heads on the forge's hammers", 650, "hammer", 0xf2b632},
      {"Glowing anvil", "Ember runes that glow on the smithy's anvil", 800, "anvil", 0xff8a24},
      {"Trophy shelf", "The best sword of each mould you have forged, on show", 1000, "trophy", 0xf2b632},
      {"Royal outfit", "Purple and gold with a cape, on the courses too", 1200, "shirt", 0x8a3fc0},
      {"Brass chandelier", "Candles over the middle of the room", 1500, "lantern", 0xd8a040},
      {"Golden rack", "Gold trim along the sword rack", 2000, "sword", 0xf2b632},
  };
  return kAll;
}

int count() { return int(all().size()); }

// The range check comes first, so the store is asked only about numbers in the catalogue. A stored
// value other than 1 counts as not owned.
bool owned(int n) { return n >= 1 && n <= count() && _PlayerPrefs::GetOwned(n) == 1; }

int ownedCount() {
  int k = 0;
  for (int n = 1; n <= count(); ++n) k += owned(n) ? 1 : 0;
  return k;
}

// The checks that need no writing come first, so an unfinished sale is not settled for a purchase
// that is refused anyway. The range check also guards the catalogue index below it.
Buy buy(int n) {
  if (n < 1 || n > count()) return Buy::NoSuchItem;
  if (owned(n)) return Buy::Owned;
  const Upgrade& u = all()[size_t(n - 1)];
  if (_PlayerPrefs::GetCoins() < u.price) return Buy::Short;
  // A sale a crash left half done is finished first (it may pay, too).
  if (!sword_sale::settledForOtherCoins()) return Buy::Busy;
  // Read again because settling the sale may have paid. With 520 coins, a price of 500 and a sale
  // paying 30, the new balance is 550 - 500 = 50; the earlier reading would give 20 and lose the
  // 30.
  int32_t coins = _PlayerPrefs::GetCoins();
  if (coins < u.price) return Buy::Short;
  (void)_PlayerPrefs::Together().Coins(coins - u.price).Owned(n, 1).Write();
  return Buy::Bought;
}

// Words success as well as refusals. The Short text uses the balance at the time of this call, so
// ask for it right after buy().
std::string refusal(int n, Buy outcome) {
  if (n < 1 || n > count()) return "There is no such upgrade.";
  const Upgrade& u = all()[size_t(n - 1)];
  switch (outcome) {
    case Buy::Bought: return std::string(u.name) + ": yours! Look around the smithy.";
    case Buy::Owned: return std::string("You already own the ") + u.name + ".";
    case Buy::Short: {
      // A price of 1000 with 940 coins gives 60. The max below keeps the text at 1 or more if the
      // balance has caught up since the refusal.
      int32_t need = u.price - _PlayerPrefs::GetCoins();
      return std::string(u.name) + " costs " + std::to_string(u.price) + " coins: you need " +
             std::to_string(std::max(need, 1)) + " more.";
    }
    case Buy::Busy: return "Your last sale is still being saved. Try again in a moment.";
    case Buy::NoSuchItem: break;
  }
  return "There is no such upgrade.";
}

}  // namespace upgrades

// ---------------------------------------------------------------- UpgradeShop

void UpgradeShop::onEnable() {
  if (message) message->text = "Everything here only changes how your smithy looks.";
  refresh();
}

void UpgradeShop::refresh() {
  for (size_t i = 0; i < rows.size(); ++i) {
    int n = int(i) + 1;
    bool mine = upgrades::owned(n);
    const Row& r = rows[i];
    if (r.buyButton) r.buyButton->setActive(!mine);
    if (r.ownedTag) r.ownedTag->setActive(mine);
    // The row list and the catalogue can differ in length. With 11 entries, a twelfth row has n =
    // 12, so its price text is left alone instead of reading past the end.
    if (r.price && n <= upgrades::count()) r.price->text = std::to_string(upgrades::all()[i].price);
  }
  if (coins) coins->text = std::to_string(_PlayerPrefs::GetCoins());
}

// The page is refreshed after a refusal too, since settling an old sale inside buy() can change
// the balance even when nothing was bought.
void UpgradeShop::BuyUpgrade(int n) {
  if (GamePlayScript::Static) GamePlayScript::Static->playClick();
  upgrades::Buy outcome = upgrades::buy(n);
  if (outcome == upgrades::Buy::NoSuchItem) ef::log::error("UPGRADES", "BuyUpgrade ", n, ": there is no such upgrade");
  lastOutcome_ = int(outcome);
  if (message) message->text = upgrades::refusal(n, outcome);
  refresh();
}

const ef::OperationTable* UpgradeShop::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<UpgradeShop>().add("BuyUpgrade", &UpgradeShop::BuyUpgrade);
  return &table;
}

const ef::FieldTable* UpgradeShop::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<UpgradeShop>()
                                          .add("message", &UpgradeShop::message)
                                          .add("coins", &UpgradeShop::coins)
                                          .add("lastOutcome", &UpgradeShop::lastOutcome_);
  return &table;
}

// ---------------------------------------------------------------- SmithyUpgrades

void SmithyUpgrades::start() { apply(); }

void SmithyUpgrades::update() {
  if (_PlayerPrefs::Revision() != seen_) apply();
}

void SmithyUpgrades::apply() {
  // Noted before the early return below, so a change that touches no upgrade is compared once and
  // not again on every frame.
  seen_ = _PlayerPrefs::Revision();
  bool same = true;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] && items[i]->switchedOn() != upgrades::owned(int(i) + 1)) same = false;
  // Without this, each stored change would switch the owned items off and on again for nothing.
  if (same) return;
  // All off, then the owned ones on in catalogue order: a later look laid over a renderer (an
  // outfit over an outfit) always comes out on top.
  for (size_t i = items.size(); i-- > 0;)
    if (items[i]) items[i]->setActive(false);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] && upgrades::owned(int(i) + 1)) items[i]->setActive(true);
}

// ---------------------------------------------------------------- TrophyShelf

void TrophyShelf::start() {
  for (size_t i = 0; i < trophies.size(); ++i) {
    int grade = collection::bestGrade(int(i) + 1);
    if (trophies[i]) trophies[i]->setActive(grade >= 0);
    // Must come before the lookup: a negative grade cast to size_t would index far outside
    // kGrades.
    if (grade < 0) continue;
    ef::Color c = game::gradeColor(collection::kGrades[size_t(grade)]);
    if (i < gems.size() && gems[i]) {
      // This is the renderer's own material, so gems that share one can still show different
      // grades.
      auto m = gems[i]->material();
      m->setColor(c);
      m->setEmissionColor(ef::Color{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1});
      m->enableKeyword(ef::Material::kEmission);
    }
    if (i < blades.size() && blades[i]) {
      // Steel with a sheen of the grade.
      ef::Color s = game::Palette::steel;
      // Two parts steel to one part grade: a steel channel of 0.6 and a grade channel of 0.9 give
      // (1.2 + 0.9) / 3 = 0.7.
      blades[i]->material()->setColor(ef::Color{(s.r * 2 + c.r) / 3, (s.g * 2 + c.g) / 3, (s.b * 2 + c.b) / 3, 1});
    }
  }
}
