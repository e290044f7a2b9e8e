#pragma once
// The sword collection: every mould (1 to 5) in every grade, twenty swords. A sword is found once
// one of its kind has been forged; the stored settings keep how many were and the best price
// (_PlayerPrefs "Forged<mould><grade>", "BestPrice<mould><grade>"), raised when a run's sword has
// reached its slot, in the same write as the running count "Swords".
//
//   collection::kGrades, kSwords                 the four grades, low to high; 20
//   collection::gradeIndex("Rare")               0..3, -1 for anything else
//   collection::count(mould, grade) / bestPrice(mould, grade) / found()   what is stored
//   collection::isNew(mould, grade)              none of that kind forged yet
//   collection::bestGrade(mould)                 the highest grade found for a mould, -1 none
//   collection::addTo(write, mould, grade, price)   the count + 1 and the best price, into a
//                                                write the caller gathers; false (nothing
//                                                added) for a grade or mould that is none
//
// CollectionPage (on the collection panel): each time it shows, fills its twenty cards (index
// (mould - 1) * 4 + grade) and the header "N/20" (`count`).
// CollectionCard: one card's parts: the picture, the mould's name, the grade (its mark shows by
// the label's GradeMarkBadge),
// the count and the best price; `dark` is the colour of an unfound sword's outline.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/color.hpp"
#include "game/forge/rack_looks.hpp"
#include "game/state/player_prefs.hpp"

namespace ef {
class Image;
class Text;
}  // namespace ef

namespace collection {

inline constexpr int kMoulds = 5;
inline constexpr std::array<std::string_view, 4> kGrades = {"Common", "Uncommon", "Rare", "Epic"};
inline constexpr int kSwords = kMoulds * int(kGrades.size());

[[nodiscard]] int gradeIndex(std::string_view grade);
[[nodiscard]] int count(int mould, std::string_view grade);
[[nodiscard]] int bestPrice(int mould, std::string_view grade);
[[nodiscard]] int found();
[[nodiscard]] bool isNew(int mould, std::string_view grade);
[[nodiscard]] int bestGrade(int mould);
bool addTo(_PlayerPrefs::Together& write, int mould, std::string_view grade, int32_t price);

}  // namespace collection

class CollectionCard : public ef::Component {
 public:
  int mould = 1;
  std::string grade = "Common";
  SwordDrawing picture;
  ef::Ref<ef::Image> back;    // the card
  ef::Ref<ef::Image> border;  // its rim, in the grade's colour once found
  ef::Ref<ef::Text> name, gradeText, countText, priceText;

  void refresh();
  const ef::FieldTable* fields() const override;

 private:
  bool found_ = false;
};

class CollectionPage : public ef::Component {
 public:
  std::vector<ef::Ref<CollectionCard>> cards;
  ef::Ref<ef::Text> count;  // "N/20"

  void onEnable() override;
};
