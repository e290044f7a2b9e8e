/*
 * Switches its own object off through go(), either at the start, when the level is not 1 or the
 * stored records show progress past it, or later from the per-frame stick check.
 */
#include "game/training/course_intro.hpp"

#include "engine/character/character_input.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/player_prefs.hpp"

void CourseIntro::start() {
  if (ef::GameObject* r = runner.get()) input_ = r->getComponent<ef::CharacterInput>();
  bool won = _PlayerPrefs::GetBestTime(1) > 0 || _PlayerPrefs::GetM2LevelNumber() > 1;
  if (Game_Controller::levelToPlay() != 1 || won) go();
}

void CourseIntro::go() {
  gone_ = true;
  gameObject().setActive(false);
}

void CourseIntro::update() {
  ef::CharacterInput* in = input_.get();
  // The length takes both axes together, so a diagonal push of 0.15 and 0.15 (about 0.21) is
  // enough.
  if (in && glm::length(in->axes()) >= kPush) go();
}

const ef::FieldTable* CourseIntro::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<CourseIntro>().add("runner", &CourseIntro::runner).add("gone", &CourseIntro::gone_);
  return &table;
}
