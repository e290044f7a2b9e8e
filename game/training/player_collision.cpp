/*
 * Turns the runner's contacts into sounds, damage and the level's result. Solid contacts feed the
 * hurdle and mud reactions, and a trigger feeds the finish. Each reaction sets its own flag before
 * it starts a routine, so repeated contacts cannot start that routine twice. The mud also leaves a
 * time stamp that fixedStep compares with the clock to end the squelch. TrainingRun reads the
 * flags to learn that the level is decided.
 */
#include "game/training/player_collision.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "game/fx/sound_objects.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/training/health_controller.hpp"

// Disables only the canvas component, so the object stays active and its other components are left
// alone. Without a controller or canvas it does nothing.
void hideLevelInterface() {
  GamePlayScript* gp = GamePlayScript::Static;
  if (!gp || !gp->canvas) return;
  if (auto* c = gp->canvas->getComponent<ef::Canvas>()) c->setEnabled(false);
}

void PlayerCollision::start() {
  health = getComponent<ef::CharacterHealth>();
  once = false;
  onetime = false;
  isFinish = false;
}

void PlayerCollision::damage(const ef::Vec3& hitPosition, const ef::Vec3& force) {
  // Without a health component only the damage is skipped; the sound and the delayed fail still
  // follow.
  if (ef::CharacterHealth* h = health.get()) h->damage(kHitDamage, hitPosition, force);
}

ef::Routine PlayerCollision::failAfterHit() {
  co_await ef::wait(4.0);
  // Looked up after the wait, not before, because the controller may have changed or gone in those
  // 4 seconds.
  if (GamePlayScript* gp = GamePlayScript::Static) gp->LevelFail();
}

void PlayerCollision::hurdleHit(const ef::Contact& c) {
  if (c.tag() != game::tag::Hurdle || once) return;
  // Set before the damage call: that call reaches TrainingRun::tookDamage, which ignores a hit
  // once this flag marks the level decided. Set later, the same hit would also drain the bar
  // there.
  once = true;
  game::playSound(world(), game::sound::Hit);
  // The hit always comes from straight ahead, whatever the direction of the contact.
  damage({0, 0, 1}, {0, 0, 500});
  hideLevelInterface();
  startRoutine(failAfterHit());
}

void PlayerCollision::mudStep(const ef::Contact& c) {
  if (c.tag() != game::tag::Mud || onetime) return;
  HealthController* bar = HealthController::Static;
  // A missing bar is treated like an empty one, so the first mud contact is then fatal.
  if (bar && bar->fill() > 0) {
    // One squelch that goes on while the drain lasts, not a new one every step (a buzz).
    drainedAt_ = world().time().fixedTime();
    if (ef::AudioSource* squelch = game::soundObject(world(), game::sound::Mud); squelch && !squelch->isPlaying())
      squelch->play();
    bar->DecreaseHealth();
    return;
  }
  // As with the hurdle, the flag goes up before the damage so that TrainingRun does not count this
  // hit as well.
  onetime = true;
  stopSquelch();
  game::playSound(world(), game::sound::Hit);
  damage({0, 0, 0}, {0, 0, 0});
  hideLevelInterface();
  startRoutine(failAfterHit());
}

void PlayerCollision::onContactEnter(const ef::Contact& c) {
  hurdleHit(c);
  mudStep(c);  // the first step on the mud drains too
}

void PlayerCollision::onContactStay(const ef::Contact& c) { mudStep(c); }

void PlayerCollision::fixedStep() {
  // No drain for a moment (off the mud, or the level over): the squelch stops too. A foot that
  // leaves the mud for a step or two on a bump keeps it going rather than starting it anew.
  if (drainedAt_ >= 0 && world().time().fixedTime() - drainedAt_ > kSquelchGrace) stopSquelch();
}

void PlayerCollision::stopSquelch() {
  // A negative stamp means no drain is running, so repeated calls do not touch the audio source
  // again.
  if (drainedAt_ < 0) return;
  drainedAt_ = -1;
  if (ef::GameObject* mud = world().find(game::sound::Mud))
    if (auto* s = mud->getComponent<ef::AudioSource>()) s->stop();
}

void PlayerCollision::onTriggerBegin(ef::Collider& other) {
  if (!other.hasTag(game::tag::Finish) || isFinish) return;
  // Set at once, since several colliders of the runner may enter the trigger, and TrainingRun ends
  // the run's time on this flag.
  isFinish = true;
  startRoutine(finishSequence(&other.gameObject()));
}

ef::Routine PlayerCollision::finishSequence(ef::Ref<ef::GameObject> trigger) {
  game::playSound(world(), game::sound::Victory);
  GamePlayScript* gp = GamePlayScript::Static;
  if (gp && gp->ZeroAlphaImage) gp->ZeroAlphaImage->setActive(true);
  hideLevelInterface();
  // The trigger is held through a Ref and tested here, as the routine does not own it.
  if (trigger) {
    for (ef::Transform* child : trigger->transform().children()) child->gameObject().setActive(true);
  }
  co_await ef::wait(0.4);
  Game_Controller* gc = Game_Controller::Static;
  if (gc && gc->mainCamera) {
    if (auto* cam = gc->mainCamera->getComponent<ef::Camera>()) cam->setEnabled(false);
  }
  ef::Rigidbody* body = gc && gc->player ? gc->player->getComponent<ef::Rigidbody>() : nullptr;
  // The raw pointer is used only up to the next wait. After it the Ref is tested, since the body
  // may be destroyed in between.
  ef::Ref<ef::Rigidbody> bodyRef = body;
  if (body) body->setVelocity(ef::Vec3(0));
  co_await ef::wait(1.0);
  // Velocity was cleared a second earlier; making the body kinematic now keeps forces and contacts
  // from moving it until the win is reported.
  if (bodyRef) bodyRef->setKinematic(true);
  co_await ef::wait(5.0);
  if (GamePlayScript* g = GamePlayScript::Static) g->LevelWin();
}

const ef::FieldTable* PlayerCollision::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<PlayerCollision>()
                                          .add("health", &PlayerCollision::health)
                                          .add("once", &PlayerCollision::once)
                                          .add("onetime", &PlayerCollision::onetime)
                                          .add("isFinish", &PlayerCollision::isFinish);
  return &table;
}
