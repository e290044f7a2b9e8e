#pragma once
// The mineral tally and the sword's grade.
//
// CountMinerals (on the mineral bowl's trigger volume) counts every "Mineral" that enters and
// plays "Metal" for each. The first three are classified by their object name and priced: their
// `MineralPrice` is added to GameManager::SwordPrice. On the third the grade is decided once
// ("Epic": one each of "Daimond", "Gold", "Glass"; "Rare": two or more rare; "Uncommon": two or
// more of "Silver"/"Steel"; else "Common"), written to GameManager::SwordType and the label, the
// stones stop, the stone hammer is retired, and 0.5 s of game time later the forge camera turns to
// the bowl; when it arrives, the stones left ("StoneParent") vanish, GameManager::startMelting is
// set and `indication` shows.
//
//   gradeMessage(grade)        "Congratulations! You Made a <grade> Sword"
//   CountMinerals::mineralCount()   minerals counted so far

#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/ui/graphic.hpp"

namespace ef {
class Collider;
}

class CountMinerals : public ef::Component {
 public:
  ef::Ref<ef::GameObject> hammer;  // the stone hammer: mesh collider, Drag3D, HammerEffect
  ef::Ref<ef::GameObject> indication;
  ef::Ref<ef::Text> swordText;

  void start() override;
  void onTriggerBegin(ef::Collider& other) override;

  [[nodiscard]] int mineralCount() const { return count; }
  const ef::FieldTable* fields() const override;

 private:
  void decideGrade();
  void stoneCompletion();
  void moveCameraToMinerals();

  int count = 0;
  int rareCounter = 0;
  int uncommonCounter = 0;
  int commonCounter = 0;
  bool once = false;
  bool isDaimond = false;
  bool isGold = false;
  bool isGlass = false;
};

// On every mineral: the coins it adds to the sword's price.
class MineralPrice : public ef::Component {
 public:
  int price = 20;
  const ef::FieldTable* fields() const override;
};

[[nodiscard]] std::string gradeMessage(std::string_view grade);
