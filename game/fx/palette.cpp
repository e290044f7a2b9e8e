/*
 * Picks a grade's colour by exact text; "Common" has no branch and takes the fallback.
 */
#include "game/fx/palette.hpp"

namespace game {

Color gradeColor(std::string_view grade) {
  if (grade == "Uncommon") return Color::hex(0x72c850);
  if (grade == "Rare") return Color::hex(0x58a0ff);
  if (grade == "Epic") return Color::hex(0xc07aff);
  return Color::hex(0xc9c4bb);
}

}  // namespace game
