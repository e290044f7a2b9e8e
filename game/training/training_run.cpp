/*
 * Times a run and turns shots, falls and a spent countdown into a failed level. Damage arrives
 * through a callback on the runner's health, which lowers the bar and at most raises a flag; the
 * next update does the fatal work. decided() is the common gate: it joins this component's own
 * flag with those of GameManager and PlayerCollision. The order in update matters: fatal events
 * come first, then the countdown's start, the settling of the time and last the time-up check.
 */
#include "game/training/training_run.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/play/game_play_script.hpp"
#include "game/play/time_handler.hpp"
#include "game/state/game_manager.hpp"
#include "game/training/health_controller.hpp"
#include "game/training/player_collision.hpp"

void TrainingRun::start() {
  ef::GameObject* r = runner.get();
  if (!r) {
    ef::log::error("GAME", "TrainingRun: no runner");
    return;
  }
  // The start distance is measured from here, so the runner must already stand at its starting
  // place.
  placedAt_ = r->transform().position();
  health_ = r->getComponent<ef::CharacterHealth>();
  hazards_ = r->getComponent<PlayerCollision>();
  if (ef::CharacterHealth* hp = health_.get()) {
    // The callback is stored in the runner's health component, so it holds a Ref and tests it
    // instead of relying on a bare `this`.
    ef::Ref<TrainingRun> self(this);
    hp->onDamage = [self](float amount, const ef::Vec3& /*at*/, const ef::Vec3& /*force*/) {
      if (self) self->tookDamage(amount);
    };
  }
}

void TrainingRun::onDestroy() {
  // Takes the callback off the runner's health, which may live on after this component.
  if (ef::CharacterHealth* hp = health_.get()) hp->onDamage = nullptr;
}

PlayerCollision* TrainingRun::hazards() const { return hazards_.get(); }

// Any one source is enough. A missing PlayerCollision leaves the decision to the other flags.
bool TrainingRun::decided() const {
  const GameManager& gm = GameManager::Instance();
  if (fatalHandled_ || gm.win || gm.gameover) return true;
  const PlayerCollision* pc = hazards();
  return pc && (pc->hurdleHandled() || pc->mudHandled() || pc->finishHandled());
}

void TrainingRun::tookDamage(float amount) {
  // The hurdles and the mud deal their own fatal hits; once decided, nothing counts.
  if (amount <= 0 || decided()) return;
  ef::CharacterHealth* hp = health_.get();
  HealthController* bar = HealthController::Static;
  // Converts health points to a share of the bar: 30 damage of a maximum of 120 takes 0.25. The
  // test on maxHealth avoids a division by zero.
  if (bar && hp && hp->maxHealth > 0) bar->decreaseBy(amount / hp->maxHealth);
  // Handled in the next update: this runs inside the damage call.
  if ((bar && bar->fill() <= 0) || (hp && hp->isDead())) shotFatal_ = true;
}

ef::Routine TrainingRun::failAfter(float seconds) {
  co_await ef::wait(seconds);
  if (GamePlayScript* gp = GamePlayScript::Static) gp->LevelFail();
}

void TrainingRun::fatal(float failDelay) {
  // Must come first: the damage below calls back into tookDamage, which returns early because
  // decided() is now true.
  fatalHandled_ = true;
  game::playSound(world(), game::sound::Hit);
  // A shot may have killed the character already; then no second hit is dealt, but the sound and
  // the delayed fail still come.
  if (ef::CharacterHealth* hp = health_.get(); hp && !hp->isDead())
    hp->damage(kFatalHit, runner->transform().position(), ef::Vec3(0));
  hideLevelInterface();
  startRoutine(failAfter(failDelay));
}

void TrainingRun::update() {
  ef::GameObject* r = runner.get();
  if (!r) return;
  TimeHandler* clock = TimeHandler::Static;

  if (shotFatal_ && !decided()) fatal(kShotFailDelay);
  // Cleared even when the level was already decided, so an old shot cannot act later.
  shotFatal_ = false;

  if (!fallen_ && r->transform().position().y < fallHeight) {
    // Set whether or not the fall decides the level, so the body is stopped once.
    fallen_ = true;
    if (auto* rb = r->getComponent<ef::Rigidbody>()) {
      rb->setVelocity(ef::Vec3(0));
      rb->setKinematic(true);  // no falling for ever
    }
    if (!decided()) fatal(kFallFailDelay);
  }

  // Shots and falls work without a TimeHandler; the countdown and the run's time need one.
  if (!clock) return;
  if (!started_) {
    ef::Vec3 moved = r->transform().position() - placedAt_;
    // Only ground distance counts, so dropping onto the course does not start the clock. Moves of
    // 0.2 along both x and z make 0.28, still short of 0.3.
    moved.y = 0;
    if (!decided() && glm::length(moved) >= startDistance) {
      started_ = true;
      startedAt_ = world().time().time();
      clock->startTime = true;
    }
  }
  // Settled before the return below, or the deciding frame would never fix the final time.
  settleClock();
  if (decided()) {
    clock->startTime = false;  // the label keeps the time that was left
    return;
  }
  // Reached only while undecided, so a finish in the same frame wins over the countdown running
  // out.
  if (clock->timeover && !timeUpHandled_) {
    timeUpHandled_ = true;
    if (clock->timerPopup) clock->timerPopup->setActive(true);
    if (GamePlayScript* gp = GamePlayScript::Static) gp->LevelFail();
  }
}

void TrainingRun::settleClock() {
  if (!started_ || timed_) return;
  // Refreshed before the decision is tested, so the held value includes the deciding moment. After
  // that `timed_` makes further calls harmless.
  runTime_ = float(world().time().time() - startedAt_);
  if (!decided()) return;
  timed_ = true;
  // The win line marks the level won as the runner crosses it; a fail that came first keeps the
  // run unfinished.
  const GameManager& gm = GameManager::Instance();
  const PlayerCollision* pc = hazards();
  // A fatal flag outweighs the finish: a runner that hit a hurdle and then slid through the
  // trigger has both flags set and stays unfinished.
  bool fatal = fatalHandled_ || gm.gameover || (pc && (pc->hurdleHandled() || pc->mudHandled()));
  finished_ = !fatal && ((pc && pc->finishHandled()) || gm.win);
}

const ef::FieldTable* TrainingRun::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<TrainingRun>()
                                          .add("startDistance", &TrainingRun::startDistance)
                                          .add("fallHeight", &TrainingRun::fallHeight)
                                          .add("started", &TrainingRun::started_)
                                          .add("fallen", &TrainingRun::fallen_)
                                          .add("runTime", &TrainingRun::runTime_)
                                          .add("finished", &TrainingRun::finished_);
  return &table;
}
