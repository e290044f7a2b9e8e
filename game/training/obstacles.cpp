/*
 * Moves the course's obstacles in two ways. The pendulum sets its own rotation on physics steps,
 * while the other types hand a looping tween to the engine at start and do no work of their own
 * afterwards. The pendulum passes through three states: it waits until its delay routine sets
 * `work`, turns towards `qEnd` until `working` is set, then follows a sine of its own clock.
 * Rotator, LoopRotate and most Mover values go through one shared spin function.
 */
#include "game/training/obstacles.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

// ---------------------------------------------------------------- Pendulum

ef::Quat Pendulum::PendulumRotation(float a) const {
  // One wrap is enough while the sum stays within 540 degrees of zero: z = 170 and a = 90 give
  // 260, which becomes -100.
  ef::Vec3 e = transform().eulerAngles();
  float z = e.z + a;
  if (z > 180)
    z -= 360;
  else if (z < -180)
    z += 360;
  return ef::eulerToQuat({e.x, e.y, z});
}

ef::Routine Pendulum::waitToStart() {
  co_await ef::wait(startDelay);
  work = true;
}

void Pendulum::start() {
  // Both ends are measured from the pose of this moment, so they are taken before the routine can
  // let fixedStep turn the object. Later changes to `angle` do not move the arc.
  qStart = PendulumRotation(angle);
  qEnd = PendulumRotation(-angle);
  startRoutine(waitToStart());
}

// The quarter-turn phase makes progress 1 at clock 0, so the swing begins at qEnd, where the
// approach stops. With speed 1.5 it reaches 0 (qStart) after pi / 1.5, about 2.1 s.
float Pendulum::swingProgress(float clock) const {
  // pi / 2 in single precision, as the swing has always used it.
  return (std::sin(clock * speed + 1.5707964f) + 1.0f) * 0.5f;
}

namespace {
// Normalised linear interpolation, the short way round.
ef::Quat nlerp(const ef::Quat& a, const ef::Quat& b, float t) {
  // A quaternion and its negative are the same rotation; flipping one when the dot product is
  // negative keeps the blend on the short arc.
  ef::Quat to = glm::dot(a, b) < 0 ? -b : b;
  // Blending by component shortens the quaternion, to about 0.71 halfway between perpendicular
  // ones, so it is scaled back to unit length.
  return glm::normalize(
      ef::Quat(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t));
}
}  // namespace

ef::Quat Pendulum::swingRotation(float clock) const { return nlerp(qStart, qEnd, swingProgress(clock)); }

void Pendulum::fixedStep() {
  if (!work) return;
  ef::Transform& t = transform();
  if (!working) {
    // `speed` is degrees per step here, but radians of phase per second in swingProgress.
    t.setRotation(ef::rotateTowards(t.rotation(), qEnd, speed));
    if (glm::length(t.eulerAngles() - ef::quatToEuler(qEnd)) < 0.1f) working = true;
    return;
  }
  // The clock advances only in this state, so the delay and the approach use up none of the swing.
  startTime += world().time().fixedDeltaTime();
  t.setRotation(swingRotation(startTime));
}

const ef::FieldTable* Pendulum::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<Pendulum>()
                                          .add("angle", &Pendulum::angle)
                                          .add("speed", &Pendulum::speed)
                                          .add("startDelay", &Pendulum::startDelay)
                                          .add("startTime", &Pendulum::startTime)
                                          .add("work", &Pendulum::work)
                                          .add("working", &Pendulum::working);
  return &table;
}

const ef::OperationTable* Pendulum::operations() const {
  static const ef::OperationTable table = ef::OperationTable::of<Pendulum>().add("ResetTimer", &Pendulum::ResetTimer);
  return &table;
}

// ---------------------------------------------------------------- spins and bobs

bool startEndlessSpin(ef::Transform& t, int value, float speed) {
  // The values come from enumerations that scripts can set as numbers, so the range is checked
  // before indexing the axes.
  if (value < 0 || value > 5) return false;
  static constexpr ef::Axis kAxes[3] = {ef::Axis::X, ef::Axis::Y, ef::Axis::Z};
  // The huge target makes a constant-rate spin that takes half an hour or more to restart.
  float target = value < 3 ? -150000.0f : 150000.0f;
  // The remainder picks the axis and the target's sign the direction: value 4 gives Y towards
  // +150000.
  ef::tween::localSpin(t, kAxes[value % 3], target, speed)
      .speedBased()
      .ease(ef::Ease::Linear)
      .loops(-1, ef::LoopType::Restart);
  return true;
}

void Rotator::StartRotation() { startEndlessSpin(transform(), int(rotation), speed); }

void LoopRotate::StartRotation() { startEndlessSpin(transform(), int(movement), speed); }

void Mover::StartRotation() {
  int v = int(motion);
  if (v != int(MoveType::yMove) && v != int(MoveType::yMoveOpposite)) {
    startEndlessSpin(transform(), v, speed);
    return;
  }
  // The height is taken in the world and applied locally: the same for a level at height 0.
  float target = transform().position().y + (v == int(MoveType::yMove) ? value : -value);
  // Recorded before the tween moves the object. At level height 0, a start of 2 and value 1, yMove
  // runs from 2 to 3 and yMoveOpposite from 2 to 1.
  bobFrom_ = transform().localPosition().y;
  bobTo_ = target;
  ef::tween::localMoveY(transform(), target, speed)
      .speedBased()
      .ease(ef::Ease::Linear)
      .loops(-1, ef::LoopType::PingPong);
}

const ef::FieldTable* Rotator::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<Rotator>().add("rotation", &Rotator::rotation).add("speed", &Rotator::speed);
  return &table;
}

const ef::FieldTable* LoopRotate::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<LoopRotate>().add("movement", &LoopRotate::movement).add("speed", &LoopRotate::speed);
  return &table;
}

const ef::FieldTable* Mover::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<Mover>().add("motion", &Mover::motion).add("speed", &Mover::speed).add("value", &Mover::value);
  return &table;
}

// ---------------------------------------------------------------- Rotation

void Rotation::start() {
  // The tilt comes first so that the spin starts from the tilted pose. From a y of 0 a loop is
  // three whole turns, so its restart shows no jump.
  transform().rotate({0, 0, kTilt}, ef::Space::Local);
  ef::tween::spin(transform(), ef::Axis::Y, kTurn, kPeriod).ease(ef::Ease::Linear).loops(-1, ef::LoopType::Restart);
}
