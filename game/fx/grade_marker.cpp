/*
 * Turns a grade's name into a rank and lights that many pips. Names must match exactly: "rare"
 * ranks 0 and leaves them all dim.
 */
#include "game/fx/grade_marker.hpp"

#include "engine/core/fields.hpp"
#include "engine/ui/graphic.hpp"
#include "game/fx/palette.hpp"

namespace game {
int gradeRank(std::string_view grade) {
  if (grade == "Common") return 1;
  if (grade == "Uncommon") return 2;
  if (grade == "Rare") return 3;
  if (grade == "Epic") return 4;
  return 0;
}
}  // namespace game

void GradeMarker::show(std::string_view grade) {
  lit_ = game::gradeRank(grade);
  ef::Color on = game::gradeColor(grade);
  // Rare has rank 3, so pips 0 to 2 light and pip 3 stays dim.
  for (size_t i = 0; i < pips.size(); ++i)
    if (pips[i]) pips[i]->color = int(i) < lit_ ? on : kDim;
}

const ef::FieldTable* GradeMarker::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<GradeMarker>().add("lit", &GradeMarker::lit_);
  return &table;
}
