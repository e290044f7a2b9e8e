#pragma once
// What the training end panels say about the run.
//
// RunResult (on each win panel): the first time the panel opens on a won level it keeps the
//   run (records: best time and stars, course_record.hpp; a new best also becomes the course's
//   ghost through `recorder`) and shows the run's time ("Time 23.45 s"), the best ("Best
//   21.30 s"), "New best!" when it is one, and the stars earned, which fill in one by one
//   (`starDelay` seconds of real time apart, so a frozen game still shows them).
//     result->run, recorder, par (seconds), runTime, bestTime, newBest, stars (three images)
//     fields for scripts: par, runMs, bestMs, stars (earned), shownStars, isNewBest, kept
//
// FailWords (on the fail panel): each time the panel opens it names what ended the run: the
//   countdown ("Time's up!") or the course itself (the crash text).
//     words->title, message

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/graphic.hpp"
#include "game/training/course_record.hpp"

class TrainingRun;
class GhostRecorder;

class RunResult : public ef::Component {
 public:
  static constexpr ef::Color kStarLit{1.0f, 0.8f, 0.2f, 1.0f};
  static constexpr ef::Color kStarDim{0.25f, 0.18f, 0.12f, 0.35f};

  ef::Ref<TrainingRun> run;
  ef::Ref<GhostRecorder> recorder;
  float par = 0;  // seconds
  float starDelay = 0.35f;
  ef::Ref<ef::Text> runTime;
  ef::Ref<ef::Text> bestTime;
  ef::Ref<ef::GameObject> newBest;
  std::vector<ef::Ref<ef::Image>> stars;

  void onEnable() override;
  [[nodiscard]] const RunRecord& record() const { return record_; }
  [[nodiscard]] bool kept() const { return kept_; }

  const ef::FieldTable* fields() const override;

 private:
  void keep();
  void show();
  ef::Routine fillStars();

  RunRecord record_;
  int32_t shownStars_ = 0;
  bool kept_ = false;
};

class FailWords : public ef::Component {
 public:
  static constexpr const char* kCrashTitle = "Ouch!";
  static constexpr const char* kCrashMessage = "The course got the better of you this time.";
  static constexpr const char* kTimeTitle = "Out of time!";
  static constexpr const char* kTimeMessage =
      "The countdown ran out before you reached the finish. Find a quicker line!";

  ef::Ref<ef::Text> title;
  ef::Ref<ef::Text> message;

  void onEnable() override;
  const ef::FieldTable* fields() const override;
};
