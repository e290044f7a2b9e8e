#pragma once
// The ghost of a course's best run.
//
// GhostRecorder (beside the TrainingRun): from the frame the countdown starts to the one that
//   decides the level, it keeps the runner's pose 60 times a second (position and facing from
//   the course's start marker `origin`, and the animator's state: idle, run or down). When the
//   win panel finds the run a new best, save() writes it as the course's ghost file.
//   When the scene starts it clears away what a killed ghost write left in the data folder.
//     rec->run, origin; rec->save(level, timeMs); rec->poseCount()
//     fields for scripts: recording, done, poses (the count)
//
// Ghost (on the translucent runner "Ghost", which has no body and no collider, so nothing
//   touches it and nothing reacts to it): when the course starts, it loads the course's ghost
//   file; without one, or with the stored setting "GhostOn" at 0, it switches its figure off.
//   Otherwise it stands on the first pose and, from the countdown's start, runs the stored
//   path pose by pose (between poses it blends), playing the state each pose names; at the end
//   it stays where the run ended. Switched off in the settings during a run, it goes at once.
//     ghost->run, origin
//     fields for scripts: poses, pose (the one shown), timeMs

#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "game/training/ghost_file.hpp"

class TrainingRun;

class GhostRecorder : public ef::Component {
 public:
  ef::Ref<TrainingRun> run;
  ef::Ref<ef::GameObject> origin;

  void start() override;
  void afterMotion() override;

  // The run recorded so far as course `level`'s ghost, with its time; false when there is
  // nothing to write or the write failed.
  bool save(int level, int32_t timeMs);
  [[nodiscard]] size_t poseCount() const { return poses_.size(); }

  const ef::FieldTable* fields() const override;

 private:
  // A pose as the frame has it (in the world); turned into the file's terms when saved.
  struct Raw {
    ef::Vec3 position{0};
    ef::Quat rotation{1, 0, 0, 0};
    uint8_t state = 0;
  };
  [[nodiscard]] Raw poseNow() const;
  static Raw blend(const Raw& a, const Raw& b, float w);

  ef::Ref<ef::GameObject> runner_;
  ef::Ref<ef::Animator> anim_;
  ef::Quat toCourse_{1, 0, 0, 0};
  ef::Vec3 originAt_{0};
  std::vector<Raw> poses_;
  Raw last_;
  double lastAt_ = 0;
  bool recording_ = false;
  bool done_ = false;
};

class Ghost : public ef::Component {
 public:
  ef::Ref<TrainingRun> run;
  ef::Ref<ef::GameObject> origin;

  void start() override;
  void afterMotion() override;

  [[nodiscard]] const GhostRun& ghost() const { return ghost_; }
  const ef::FieldTable* fields() const override;

 private:
  void place(double seconds);

  struct Placed {
    ef::Vec3 position;
    ef::Quat rotation;
  };

  GhostRun ghost_;
  std::vector<Placed> placed_;  // the poses in the world
  ef::Ref<ef::Animator> anim_;
  int32_t poseCount_ = 0;
  int32_t shown_ = 0;
  uint8_t state_ = 255;
  bool done_ = false;
};

// A stored state for an animator state's name, and back.
[[nodiscard]] uint8_t ghostState(const std::string& animatorState);
