#pragma once
// Grade marks: each sword grade also has a shape and a letter of its own, so no grade is told
// from another by its colour alone (Common and Uncommon, Rare and Epic look alike to many
// colour-blind players). One helper for every place that shows a grade: the rack's gems, the
// rack sword's card, the finished sword's card, the grade banner, the shop's list, the
// collection's cards.
//
//   game::gradeMark("Rare")     {shape: the icon "grade_rare" (a diamond), letter: "R"}
//                               Common: circle "C"; Uncommon: triangle "U"; Rare: diamond "R";
//                               Epic: star "E"; any other text: none (empty shape and letter)
//   game::registerGradeMarkIcons()   the four shapes, into the sprite registry (set-up does it)
//
// GradeMarkBadge: beside a grade's words, shown while the stored setting "GradeMarks" is on:
//   grade (the label whose text is the grade), mark (the badge's image: the grade's shape in the
//   grade's colour), letter (the letter on it). It follows the label every frame.

#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace ef {
class Image;
class Text;
}  // namespace ef

namespace game {

struct GradeMark {
  const char* shape = "";
  const char* letter = "";
  [[nodiscard]] bool known() const { return letter[0] != 0; }
};

[[nodiscard]] GradeMark gradeMark(std::string_view grade);
void registerGradeMarkIcons();

}  // namespace game

class GradeMarkBadge : public ef::Component {
 public:
  ef::Ref<ef::Text> grade;
  ef::Ref<ef::Image> mark;
  ef::Ref<ef::Text> letter;

  void update() override;
};
