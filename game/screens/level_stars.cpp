/*
 * Both components work out their number once, as they start, and keep it for scripts; nothing here
 * refreshes it while the screen stays open.
 */
#include "game/screens/level_stars.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "game/state/player_prefs.hpp"
#include "game/training/course_record.hpp"

void LevelStars::start() {
  // A stored value outside 0 to kMaxStars is pulled into that range. With 2 stored, images 0 and 1
  // are lit and image 2 stays dim.
  lit_ = std::clamp(_PlayerPrefs::GetStars(level), 0, kMaxStars);
  for (size_t i = 0; i < stars.size(); ++i)
    if (ef::Image* s = stars[i].get()) s->color = int32_t(i) < lit_ ? kLit : kDim;
}

const ef::FieldTable* LevelStars::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<LevelStars>().add("level", &LevelStars::level).add("lit", &LevelStars::lit_);
  return &table;
}

void StarsTotal::start() {
  total_ = starsTotal();
  if (label) label->text = std::to_string(total_) + "/" + std::to_string(kCourseCount * kMaxStars);
}

const ef::FieldTable* StarsTotal::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<StarsTotal>().add("label", &StarsTotal::label).add("total", &StarsTotal::total_);
  return &table;
}
