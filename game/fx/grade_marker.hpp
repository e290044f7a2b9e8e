#pragma once
// GradeMarker: a sword grade told by more than its colour. Its pips light up to the grade's
// rank (Common 1, Uncommon 2, Rare 3, Epic 4) in the grade's colour, the rest stay dim, so the
// grade reads without telling the colours apart. Anything that shows a grade can carry one;
// game::gradeRank is the rank alone.
//
//   marker->pips = {four images};  marker->show("Rare");  marker->show("") (all dim)
//   game::gradeRank("Epic")    4; 0 for any other text

#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/color.hpp"

namespace ef {
class Image;
}

namespace game {
[[nodiscard]] int gradeRank(std::string_view grade);
}

class GradeMarker : public ef::Component {
 public:
  static constexpr ef::Color kDim{1, 1, 1, 0.18f};

  std::vector<ef::Ref<ef::Image>> pips;

  void show(std::string_view grade);
  [[nodiscard]] int lit() const { return lit_; }
  const ef::FieldTable* fields() const override;

 private:
  int lit_ = 0;
};
