/*
 * Fills the panels that end a level. On a win, RunResult records the run once, then writes the
 * times and starts a routine that lights the stars one by one. FailWords chooses its title and
 * message by whether the time ran out. Both do their work when enabled, so the game's state must
 * be settled before the panel is switched on.
 */
#include "game/play/end_panels.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/tween/tween.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/time_handler.hpp"
#include "game/state/game_manager.hpp"
#include "game/training/ghost.hpp"
#include "game/training/training_run.hpp"

void RunResult::onEnable() {
  // Only a won level's panel keeps a run (a scene shows none of its panels at start).
  if (!GameManager::Instance().win) return;
  // Enabling the panel again replays the display from the stored record without recording the run
  // twice.
  if (!kept_) keep();
  show();
}

void RunResult::keep() {
  kept_ = true;
  int level = Game_Controller::levelToPlay();
  // Stays 0 when there is no run or it did not finish; show then prints "Time --".
  int32_t ms = 0;
  if (TrainingRun* r = run.get()) {
    r->settleClock();
    if (r->finished()) ms = toMillis(r->runTime());
  }
  record_ = recordRun(level, ms, toMillis(par));
  // The ghost is replaced only along with the best time, so the two stay in step.
  if (record_.newBest)
    if (GhostRecorder* g = recorder.get()) g->save(level, record_.runMs);
}

void RunResult::show() {
  if (runTime) runTime->text = record_.runMs > 0 ? "Time " + formatSeconds(record_.runMs) + " s" : "Time --";
  if (bestTime) bestTime->text = record_.bestMs > 0 ? "Best " + formatSeconds(record_.bestMs) + " s" : "Best --";
  if (newBest) newBest->setActive(record_.newBest);
  // Count and colours go back to none lit before the routine starts, so a reopened panel fills
  // from the first star.
  shownStars_ = 0;
  for (auto& s : stars)
    if (s) s->color = kStarDim;
  startRoutine(fillStars());
}

ef::Routine RunResult::fillStars() {
  // Stops at the shorter of the two: 3 stars earned with 2 images lights 2. The delay comes before
  // each star, so the third lights after about three delays.
  for (int32_t i = 0; i < record_.stars && i < int32_t(stars.size()); ++i) {
    co_await ef::waitRealtime(starDelay);
    if (ef::Image* s = stars[size_t(i)].get()) {
      s->color = kStarLit;
      // A little pop as it lights.
      s->transform().setLocalScale(ef::Vec3(1.35f));
      ef::tween::scale(s->transform(), ef::Vec3(1), 0.25f).realTime().ease(ef::Ease::OutBack);
    }
    // Counts the slot even if its image is missing, so the number still reaches the end.
    shownStars_ = i + 1;
  }
}

const ef::FieldTable* RunResult::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<RunResult>()
                                          .add("run", &RunResult::run)
                                          .add("recorder", &RunResult::recorder)
                                          .add("par", &RunResult::par)
                                          .add("starDelay", &RunResult::starDelay)
                                          .add("runTime", &RunResult::runTime)
                                          .add("bestTime", &RunResult::bestTime)
                                          .add("newBest", &RunResult::newBest)
                                          .add("runMs", [](const RunResult& r) { return r.record_.runMs; })
                                          .add("bestMs", [](const RunResult& r) { return r.record_.bestMs; })
                                          .add("stars", [](const RunResult& r) { return r.record_.stars; })
                                          .add("isNewBest", [](const RunResult& r) { return r.record_.newBest; })
                                          .add("shownStars", &RunResult::shownStars_)
                                          .add("kept", &RunResult::kept_);
  return &table;
}

void FailWords::onEnable() {
  // Without a TimeHandler the failure counts as a crash.
  bool timeUp = TimeHandler::Static && TimeHandler::Static->timeover;
  if (title) title->text = timeUp ? kTimeTitle : kCrashTitle;
  if (message) message->text = timeUp ? kTimeMessage : kCrashMessage;
}

const ef::FieldTable* FailWords::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<FailWords>().add("title", &FailWords::title).add("message", &FailWords::message);
  return &table;
}
