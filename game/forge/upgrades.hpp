#pragma once
// The smithy's upgrades: things coins buy that change how the smithy and the runner look, and
// nothing else (no rule, no timing, no price). Upgrade n is stored as _PlayerPrefs "Owned<n>" = 1;
// a purchase takes the coins and marks it owned in one durable write, so a crash leaves both or
// neither.
//
//   upgrades::all()              the catalogue, upgrade n at index n - 1 (name, line, price, icon)
//   upgrades::owned(n) / ownedCount()
//   upgrades::buy(n)             Bought, or why not (Owned, Short, Busy: a sale is still being
//                                saved, NoSuchItem); upgrades::refusal(n, outcome) says it in words
//
// UpgradeShop (on the upgrades panel): each time it shows, fills its rows (one per upgrade:
//   price, buy button or "Owned") and the balance; BuyUpgrade N buys upgrade N and says how it
//   went in `message`.
// SmithyUpgrades: items (the scene's "Upgrade<n>" objects, index n - 1; an empty entry for one
//   that has nothing in this scene); shows the owned ones at start and whenever the stored
//   values change, in catalogue order (a later outfit wins over an earlier one).
// TrophyShelf: trophies (one per mould), gems and blades (their renderers); at start each
//   trophy shows the best grade of its mould found so far, in that grade's colours, and stays
//   hidden while the mould has none.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace ef {
class GameObject;
class Material;
class MeshRenderer;
class Text;
}  // namespace ef

namespace upgrades {

struct Upgrade {
  const char* name;
  const char* line;  // what it does to the smithy
  int32_t price;
  const char* icon;  // its picture on the page, in `tint`
  uint32_t tint;     // 0xRRGGBB
};

[[nodiscard]] const std::vector<Upgrade>& all();
[[nodiscard]] int count();
[[nodiscard]] bool owned(int n);
[[nodiscard]] int ownedCount();

enum class Buy { Bought, Owned, Short, Busy, NoSuchItem };
Buy buy(int n);
[[nodiscard]] std::string refusal(int n, Buy outcome);

}  // namespace upgrades

class UpgradeShop : public ef::Component {
 public:
  struct Row {
    ef::Ref<ef::GameObject> buyButton;  // bound to BuyUpgrade n
    ef::Ref<ef::GameObject> ownedTag;
    ef::Ref<ef::Text> price;
  };
  std::vector<Row> rows;  // index n - 1
  ef::Ref<ef::Text> coins;
  ef::Ref<ef::Text> message;

  void onEnable() override;
  void BuyUpgrade(int n);

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;

 private:
  void refresh();
  int lastOutcome_ = -1;  // the last purchase's upgrades::Buy, -1 before any
};

class SmithyUpgrades : public ef::Component {
 public:
  std::vector<ef::Ref<ef::GameObject>> items;

  void start() override;
  void update() override;

 private:
  void apply();
  uint64_t seen_ = ~uint64_t(0);
};

class TrophyShelf : public ef::Component {
 public:
  std::vector<ef::Ref<ef::GameObject>> trophies;  // index mould - 1
  std::vector<ef::Ref<ef::MeshRenderer>> gems, blades;

  void start() override;
};
