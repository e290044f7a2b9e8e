#pragma once
// CourseIntro (on the first course's how-to overlay): the overlay shows while course 1 is played
// by someone who has not won it yet (no best time, the second course still locked) and goes at
// the first push of the stick (or of the keys); it takes no presses, so everything under it
// works as before.
//   intro->runner (whose input it watches)
//   fields for scripts: runner, gone

#include "engine/character/character_input.hpp"
#include "engine/core/component.hpp"
#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"

class CourseIntro : public ef::Component {
 public:
  static constexpr float kPush = 0.2f;  // a share of the stick's reach

  ef::Ref<ef::GameObject> runner;

  void start() override;
  void update() override;
  const ef::FieldTable* fields() const override;

 private:
  void go();

  ef::Ref<ef::CharacterInput> input_;
  bool gone_ = false;
};
