/*
 * Runs the turrets, the finish line behind them and the bursting of loose pieces. CheckDistance
 * polls the runner's distance and switches its turret and animation, partly through delayed calls.
 * WinCollider reacts once to the runner, silences the turrets by switching their objects off, and
 * leaves the report to a routine. It sets the win flag on entry, long before the report, so that
 * code reading GameManager sees the outcome at once. ChildExlosion acts each time it is enabled
 * and keeps no state between bursts.
 */
#include "game/training/turrets.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/character/turret.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/canvas.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"

// ---------------------------------------------------------------- CheckDistance

namespace {
void tagEnemies(ef::GameObject& g) {
  // An inactive object ends the descent, so its whole branch keeps its tags, active children
  // included.
  if (!g.activeInScene()) return;
  // An object with another tag keeps it, but its children are still visited.
  if (g.hasTag(game::tag::Untagged)) g.setTag(game::tag::Enemy);
  for (ef::Transform* c : g.transform().children()) tagEnemies(c->gameObject());
}
}  // namespace

void CheckDistance::start() {
  count = 0;
  tagEnemies(gameObject());
  anim = getComponent<ef::Animator>();
  auto* sphere = turret ? turret->getComponent<ef::SphereCollider>() : nullptr;
  if (!sphere) ef::log::error("GAME", "CheckDistance: '", name(), "' has no turret with a sphere collider");
  // Read once, so a later change of the collider does not alter the range. With no sphere the
  // range is 0, and any runner not exactly at this position is out of range.
  colRadius = sphere ? sphere->radius() : 0;
}

void CheckDistance::setTurretEnabled(bool on) {
  if (!turret) return;
  // Switches the component, not the object, so the turret stays visible while it sleeps.
  if (auto* t = turret->getComponent<ef::Turret>()) t->setEnabled(on);
}

void CheckDistance::update() {
  // Counted before the test, so the first check falls on the fifth update, not the first.
  count += 1;
  if (count % kCheckEvery != 0) return;
  Game_Controller* gc = Game_Controller::Static;
  ef::GameObject* player = gc ? gc->player.get() : nullptr;
  // With no runner to measure, the turret and the animation stay as they were.
  if (!player) return;
  dist = glm::length(player->transform().position() - transform().position());
  // With a radius of 10, a distance of 10 is inside and 10.1 outside. Leaving stops the turret at
  // once and the animation later; entering starts the animation first and the turret a second
  // after.
  if (dist > colRadius) {
    callLater("IdleState", kDelay, [this] { IdleState(); });
    setTurretEnabled(false);
  } else {
    if (anim) anim->setBool("Shoot", true);
    callLater("EnableTurret", kDelay, [this] { EnableTurret(); });
  }
}

void CheckDistance::IdleState() {
  if (anim) anim->setBool("Shoot", false);
}

void CheckDistance::EnableTurret() { setTurretEnabled(true); }

const ef::FieldTable* CheckDistance::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<CheckDistance>()
                                          .add("turret", &CheckDistance::turret)
                                          .add("anim", &CheckDistance::anim)
                                          .add("colRadius", &CheckDistance::colRadius)
                                          .add("dist", &CheckDistance::dist)
                                          .add("count", &CheckDistance::count);
  return &table;
}

const ef::OperationTable* CheckDistance::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<CheckDistance>()
                                              .add("IdleState", &CheckDistance::IdleState)
                                              .add("EnableTurret", &CheckDistance::EnableTurret);
  return &table;
}

// ---------------------------------------------------------------- WinCollider

void WinCollider::StopTurrets() {
  if (auto* src = getComponent<ef::AudioSource>()) src->play();
  // Entries may be empty or already destroyed, so each is tested. Switching off the whole object
  // stops everything on it, not only its Turret component.
  for (auto& t : turrets)
    if (t) t->setActive(false);
}

void WinCollider::onTriggerBegin(ef::Collider& other) {
  // The collider that enters may sit on a limb deep in the character, while the tag is looked for
  // on the topmost object.
  ef::Transform* root = &other.transform();
  while (root->parent()) root = root->parent();
  GameManager& gm = GameManager::Instance();
  // A level that is already lost cannot be won by sliding over the line, and a second collider of
  // the same runner is ignored.
  if (!root->gameObject().hasTag(game::tag::Player) || once || gm.gameover) return;
  once = true;
  StopTurrets();
  if (transform().childCount() > 0) transform().child(0)->gameObject().setActive(false);
  // TrainingRun::decided() reads this flag, so the run's time stops at the crossing and not when
  // the win is reported 3 s later.
  gm.win = true;
  GamePlayScript* gp = GamePlayScript::Static;
  if (gp && gp->ZeroAlphaImage) gp->ZeroAlphaImage->setActive(true);
  // This is the canvas on the controller's own object; reportWin switches the same one on again.
  if (auto* canvas = gp ? gp->getComponent<ef::Canvas>() : nullptr) canvas->setEnabled(false);
  startRoutine(reportWin());
}

ef::Routine WinCollider::reportWin() {
  co_await ef::wait(kWinDelay);
  // Fetched anew after the wait; if the controller has gone, nothing is reported.
  GamePlayScript* gp = GamePlayScript::Static;
  if (!gp) co_return;
  // Undoes the hiding done on entry before LevelWin is called.
  if (auto* canvas = gp->getComponent<ef::Canvas>()) canvas->setEnabled(true);
  gp->LevelWin();
}

const ef::FieldTable* WinCollider::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<WinCollider>().add("once", &WinCollider::once);
  return &table;
}

const ef::OperationTable* WinCollider::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<WinCollider>().add("StopTurrets", &WinCollider::StopTurrets);
  return &table;
}

// ---------------------------------------------------------------- ChildExlosion

void ChildExlosion::onEnable() {
  ef::Random& random = world().random();
  for (ef::Transform* child : transform().children()) {
    auto* rb = child->gameObject().getComponent<ef::Rigidbody>();
    // Children without a body are passed over; deeper descendants are not searched.
    if (!rb) continue;
    // Gravity is switched on here so that pieces that hung in place fall after the push.
    rb->setUseGravity(true);
    // Every child gets its own centre, so the pieces do not all fly the same way. With radius 8, a
    // random point (0, 0.5, 0) puts the centre 4 units above the child.
    ef::Vec3 centre = child->position() + random.insideUnitSphere() * explosionRadius;
    rb->addExplosionForce(explosionPower, centre, explosionRadius, kUpwardsModifier, ef::ForceMode::Force);
  }
}

const ef::FieldTable* ChildExlosion::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<ChildExlosion>()
                                          .add("explosionRadius", &ChildExlosion::explosionRadius)
                                          .add("explosionPower", &ChildExlosion::explosionPower);
  return &table;
}
