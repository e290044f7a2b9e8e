#pragma once
// TrainingRun: the rules of one run of a course that no single hazard owns.
//   - the countdown (TimeHandler) starts once the runner has moved `startDistance` metres from
//     where it was placed, and stops as soon as the level is decided (a fatal hit, the finish,
//     a win or a fail), so it shows the time that was left
//   - when the countdown runs out before that, its panel (`timerPopup`, "Time's up") shows and
//     the level fails at once
//   - damage the runner takes from anything but the hurdles and the mud (turret shots) costs
//     the same share of the health bar as of the character's health; a shot that empties the
//     bar (or kills) is fatal: "Hit" sounds, the runner falls, the interface hides and the level
//     fails 4 s later
//   - a runner below `fallHeight` has fallen off the course: its body stops there, and unless
//     the level was already decided the fall is fatal and the level fails 1 s later
//   - the run's time: game time from the countdown's start to the frame the runner reaches the
//     finish trigger or the win line (a win reported any other way counts where it comes); it
//     stops, without a finish, at whatever else decides the level
//
//   run->runner, startDistance, fallHeight
//   run->countdownStarted(), decided(), startedAt() (game time), runTime(), finished()
//   fields for scripts: startDistance, fallHeight, started, fallen, runTime, finished

#include "engine/character/character_health.hpp"
#include "engine/core/component.hpp"

class PlayerCollision;

class TrainingRun : public ef::Component {
 public:
  static constexpr float kFatalHit = 120;
  static constexpr float kShotFailDelay = 4;  // seconds, as after a hurdle
  static constexpr float kFallFailDelay = 1;  // seconds

  ef::Ref<ef::GameObject> runner;
  float startDistance = 0.3f;
  float fallHeight = -1.5f;

  void start() override;
  void update() override;
  void onDestroy() override;

  [[nodiscard]] bool countdownStarted() const { return started_; }
  // Whether the level's outcome is settled: a fatal hit, the finish reached, a win or a fail.
  [[nodiscard]] bool decided() const;
  // Game time (World time) at which the countdown started; meaningful once it has.
  [[nodiscard]] double startedAt() const { return startedAt_; }
  // Seconds since the countdown started, held from the moment the level was decided.
  [[nodiscard]] float runTime() const { return runTime_; }
  // The runner reached the finish (the run's time is its finishing time).
  [[nodiscard]] bool finished() const { return finished_; }
  // Brings the run's time up to this moment (the update does so every frame; a win panel that
  // opens within a frame asks before it reads).
  void settleClock();

  const ef::FieldTable* fields() const override;

 private:
  void tookDamage(float amount);
  void fatal(float failDelay);
  ef::Routine failAfter(float seconds);
  [[nodiscard]] PlayerCollision* hazards() const;

  ef::Ref<ef::CharacterHealth> health_;
  ef::Ref<PlayerCollision> hazards_;
  ef::Vec3 placedAt_{0};
  double startedAt_ = 0;
  float runTime_ = 0;
  bool timed_ = false;  // runTime_ holds its final value
  bool finished_ = false;
  bool started_ = false;
  bool timeUpHandled_ = false;
  bool fatalHandled_ = false;
  bool shotFatal_ = false;
  bool fallen_ = false;
};
