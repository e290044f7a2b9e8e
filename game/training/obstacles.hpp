#pragma once
// The moving obstacles of the training course. Each starts by itself when its object starts
// and runs until the object goes; nothing else starts, stops or reads them.
//
// Pendulum: waits startDelay seconds, turns towards the far end of its arc (qEnd: the start
//   pose's Euler z - angle) by at most `speed` degrees a physics step, then swings between
//   qStart (z + angle) and qEnd with t = (sin(clock * speed + pi/2) + 1) / 2, one full swing
//   every 2 pi / speed seconds. Euler z sums wrap into (-180, 180].
//     p->PendulumRotation(a)   the current pose with Euler z turned by a
//     p->ResetTimer()          the swing clock back to 0 (the next step is next to qEnd)
//     p->qStart(), qEnd(), swingClock(), waiting() (!work), swinging() (working)
// Rotator, LoopRotate: an endless spin of one local Euler axis at `speed` degrees a second;
//   values 0..2 turn x, y or z towards -150000 degrees, 3..5 towards +150000 (restarting).
// Mover: 0, 2, 3, 5 spin like Rotator; 1 (yMove) and 4 (yMoveOpposite) bob the local height
//   from where it stands to its world height + value (- value) and back, forever, at `speed`
//   units a second.
// Rotation: tilts its object 5 degrees about its own z, then spins its world Euler y to -1080
//   degrees every 0.8 s, restarting.
// Any other enumeration value starts nothing. Tweens are linear and run on game time.
//
//   fields for scripts: each type's public fields (enumerations as numbers); Pendulum also
//   startTime, work, working; operation Pendulum ResetTimer

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

class Pendulum : public ef::Component {
 public:
  float angle = 90;
  float speed = 1.5f;
  float startDelay = 0;

  void start() override;
  void fixedStep() override;

  [[nodiscard]] ef::Quat PendulumRotation(float a) const;
  void ResetTimer() { startTime = 0; }

  [[nodiscard]] const ef::Quat& qStartRotation() const { return qStart; }
  [[nodiscard]] const ef::Quat& qEndRotation() const { return qEnd; }
  [[nodiscard]] float swingClock() const { return startTime; }
  [[nodiscard]] bool waiting() const { return !work; }
  [[nodiscard]] bool swinging() const { return working; }
  // The swing's progress from qStart (0) to qEnd (1), and its pose, at a swing clock of `clock`
  // seconds.
  [[nodiscard]] float swingProgress(float clock) const;
  [[nodiscard]] ef::Quat swingRotation(float clock) const;

  const ef::FieldTable* fields() const override;
  const ef::OperationTable* operations() const override;

 private:
  ef::Routine waitToStart();

  ef::Quat qStart{1, 0, 0, 0};
  ef::Quat qEnd{1, 0, 0, 0};
  float startTime = 0;
  bool work = false;
  bool working = false;
};

class Rotator : public ef::Component {
 public:
  enum class RotateType : int32_t {
    xRotate = 0,
    yRotate = 1,
    zRotate = 2,
    xRotateOpposite = 3,
    yRotateOpposite = 4,
    zRotateOpposite = 5
  };
  RotateType rotation = RotateType::yRotate;
  float speed = 90;

  void start() override { StartRotation(); }
  void StartRotation();
  const ef::FieldTable* fields() const override;
};

class LoopRotate : public ef::Component {
 public:
  enum class rotateType : int32_t {
    xRotate = 0,
    yRotate = 1,
    zRotate = 2,
    xRotateOpposite = 3,
    yRotateOpposite = 4,
    zRotateOpposite = 5
  };
  rotateType movement = rotateType::yRotate;
  float speed = 90;

  void start() override { StartRotation(); }
  void StartRotation();
  const ef::FieldTable* fields() const override;
};

class Mover : public ef::Component {
 public:
  enum class MoveType : int32_t {
    xMove = 0,
    yMove = 1,
    zMove = 2,
    xMoveOpposite = 3,
    yMoveOpposite = 4,
    zMoveOpposite = 5
  };
  MoveType motion = MoveType::yMove;
  float speed = 1;
  float value = 1;

  void start() override { StartRotation(); }
  void StartRotation();
  // The two local heights a y bob runs between (equal when it does not bob).
  [[nodiscard]] float bobFrom() const { return bobFrom_; }
  [[nodiscard]] float bobTo() const { return bobTo_; }
  const ef::FieldTable* fields() const override;

 private:
  float bobFrom_ = 0;
  float bobTo_ = 0;
};

class Rotation : public ef::Component {
 public:
  static constexpr float kTilt = 5;       // degrees about its own z
  static constexpr float kTurn = -1080;   // world Euler y target, degrees
  static constexpr float kPeriod = 0.8f;  // seconds per loop

  void start() override;
  void update() override {}
};

// The one spin every rotating value of the three enumerations asks for: local Euler axis
// 0, 1, 2 (x, y, z) towards -150000 degrees, 3, 4, 5 towards +150000, at `speed` degrees a
// second, restarting; false (nothing started) for any other value.
bool startEndlessSpin(ef::Transform& t, int value, float speed);
