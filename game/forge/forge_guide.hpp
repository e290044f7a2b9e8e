#pragma once
// What the smithy tells the player on the interface.
//
// ForgeGuide: the coaching of the smithy. Every frame it works out where the run stands and says
// what the player does next: on the first forge run for every step, and on every run the mould
// a tap on the display chose (for 2.5 s after each tap). The arrow target follows the same
// steps: to the mould display until a first run has a mould, then to the forge.
//   walkingHint (top band), stepHint (bottom band; each shown with its parent, the band),
//   mouldLine (in the forge entry panel), mineralCounter / mineralText / mineralGems (the bowl's
//   count while the stones fall), station, forgeEntry, counter, sword, moulds, arrowTarget,
//   displaySpot, forgeSpot
// GradeBanner: the grade's moment. It shows `banner` for 3.5 s when the grade is decided, with
//   the grade in its own colour, and again while `finale` (the finished sword's card) shows.
// SwordCard: the finished sword's card, filled as it shows: name (the mould's sword), grade (in
//   its colour), price ("N coins"); newFind pops up when the collection has no sword of its kind
//   yet.
// CoinCounter: a sale counts `running` up to the new balance over `coins` (the controller's
//   label, which keeps the stored balance; hidden meanwhile) while `gain` ("+N") flies from
//   gainFrom to gainTo and fades, in 0.9 s of real time.

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/render/color.hpp"

namespace ef {
class GameObject;
class Image;
class Text;
}  // namespace ef
class CountMinerals;
class DyeSelection;
class SwordObjects;

class ForgeGuide : public ef::Component {
 public:
  ef::Ref<ef::Text> walkingHint;  // top band
  ef::Ref<ef::Text> stepHint;     // bottom band
  ef::Ref<ef::Text> mouldLine;    // in the forge entry panel
  ef::Ref<ef::GameObject> mineralCounter;
  ef::Ref<ef::Text> mineralText;
  std::vector<ef::Ref<ef::Image>> mineralGems;
  ef::Ref<ef::GameObject> station;
  ef::Ref<ef::GameObject> forgeEntry;
  ef::Ref<CountMinerals> counter;
  ef::Ref<SwordObjects> sword;
  std::vector<ef::Ref<DyeSelection>> moulds;
  ef::Ref<ef::GameObject> arrowTarget;  // the object tagged "point"
  ef::Vec3 displaySpot{0}, forgeSpot{0};

  void start() override;
  void update() override;

 private:
  bool firstRun_ = false;
  int picks_ = 0;
  double noteUntil_ = -1;
};

class GradeBanner : public ef::Component {
 public:
  ef::Ref<ef::GameObject> banner;
  ef::Ref<ef::Text> message;  // the counter's swordText
  ef::Ref<ef::Text> grade;
  ef::Ref<ef::GameObject> finale;  // the finished sword's card

  void update() override;

 private:
  bool seen_ = false;
  double until_ = 0;
};

class SwordCard : public ef::Component {
 public:
  ef::Ref<ef::Text> name, grade, price;
  ef::Ref<ef::GameObject> newFind;  // "New in your collection!", for a kind never forged before

  void onEnable() override;
};

class CoinCounter : public ef::Component {
 public:
  ef::Ref<ef::Text> coins;    // the controller's coinsText
  ef::Ref<ef::Text> running;  // drawn over it while counting
  ef::Ref<ef::Text> gain;     // "+N"
  ef::Vec2 gainFrom{0}, gainTo{0};
  ef::Color coinsColor;  // the coins label's own colour, given back when the count ends

  CoinCounter();
  void start() override;
  void afterMotion() override;

 private:
  static constexpr float kSeconds = 0.9f;
  int shown_ = 0, from_ = 0, target_ = -1;
  float t_ = 0;
};
