/*
 * Looks up a grade's icon name and letter, registers the icon shapes, and keeps a badge in step
 * with its label. The badge polls the label each frame, so nobody has to tell it of a new grade.
 * The icon names in the lookup and the registration must stay equal: the name is their only link.
 */
#include "game/fx/grade_marks.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/sprites.hpp"
#include "game/fx/comfort.hpp"
#include "game/fx/palette.hpp"

namespace game {

GradeMark gradeMark(std::string_view grade) {
  if (grade == "Common") return {"grade_common", "C"};
  if (grade == "Uncommon") return {"grade_uncommon", "U"};
  if (grade == "Rare") return {"grade_rare", "R"};
  if (grade == "Epic") return {"grade_epic", "E"};
  return {};
}

void registerGradeMarkIcons() {
  // Four outlines as unlike as shapes can be: round, three corners, four, five points.
  ef::sprites::addIcon("grade_common", "  d = length(q) - 0.9;");
  ef::sprites::addIcon("grade_uncommon", "  d = sdTriangle(q, vec2(-0.96, -0.8), vec2(0.96, -0.8), vec2(0.0, 0.94));");
  ef::sprites::addIcon("grade_rare",
                       "  d = sdPoly(q, vec2(0.0, 0.97), vec2(0.97, 0.0), vec2(0.0, -0.97), vec2(-0.97, 0.0), "
                       "vec2(0.0), 4);");
  ef::sprites::addIcon("grade_epic", "  d = sdStar5(q - vec2(0.0, -0.06), 0.99, 0.5);");
}

}  // namespace game

void GradeMarkBadge::update() {
  ef::Image* m = mark.get();
  if (!m) return;
  // A missing label is looked up as empty text, which matches no grade, so the mark goes off.
  game::GradeMark gm = game::gradeMark(grade ? std::string_view(grade->text) : std::string_view());
  bool on = game::gradeMarks() && gm.known() && grade && grade->gameObject().activeInScene();
  // Switches only on a change, since this runs every frame.
  if (m->gameObject().switchedOn() != on) m->gameObject().setActive(on);
  if (!on) return;
  m->sprite = gm.shape;
  m->color = game::gradeColor(grade->text);
  if (letter) letter->text = gm.letter;
}
