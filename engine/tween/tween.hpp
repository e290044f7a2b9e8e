#pragma once
// Tweens: values that run from where they are to a target over a time, driven by the frame loop
// (the Tweens subsystem advances every tween after the updates, routines and delayed calls).
//
//   tween::move(t, pos, d)  / localMove        world / local position
//   tween::moveX|Y|Z(t, v, d) / localMoveX|Y|Z one axis; the others keep their live values
//   tween::rotate(t, euler, d) / localRotate   to a rotation, the shortest way
//   tween::spin(t, Axis::Y, deg, d) / localSpin one Euler axis counted numerically (any number
//                                              of turns); the other two axes stay as they were
//   tween::scale(t, s, d), scaleX|Y|Z, scaleXY, scaleAxes(t, s, mask, d)    local scale
//   tween::floatTween(owner, get, set, target, d), vec2Tween, vec3Tween, vec4Tween
//   tween::killTweensOf(obj, complete = false), tween::isTweening(obj)
//
//   .ease(Ease::OutBounce)     default OutQuad
//   .delay(s)                  waits s before it starts (game or real time, as it runs)
//   .loops(n, LoopType::PingPong)  n legs (-1: endless)
//   .speedBased()              the factory's duration is read as a speed
//   .relative()                the target is an offset from the start value
//   .from(v)                   starts from v instead of the current value (applied at once)
//   .realTime()                runs on real time, also while the time scale is 0
//   .onComplete(fn)            after the last leg, once its final value is applied
//   .kill(complete = false), .active(), .started(), .duration()
//
// Semantics:
// - Start values are captured when a tween starts: on its first advance once its delay has
//   passed (the part of that frame beyond the delay counts as running time).
// - A tween made outside the tween pass (in an update, a routine, a delayed call) advances in
//   the same frame's pass, by that frame's whole delta. One made inside the pass (in a completion
//   action or a getter/setter) first advances in the next frame's pass, so a chain of two 1 s
//   tweens takes 120 frames at 60 per second.
// - Legs: a tween plays `loops` legs of one duration each (default 1). Restart begins every leg
//   at the start value; ping-pong plays the even legs forward and the odd ones backward (the
//   eased curve mirrored in time), so ping-pong with 2 loops goes there and back. Endless
//   tweens (-1) never complete.
// - Speed-based: duration = distance / speed, per leg. Distances: moves and scales the length of
//   the change over the tweened axes; rotate the angle between the start and target rotations
//   (degrees); spin the numeric angle difference; getter/setter tweens the length of the change.
//   A zero distance (or a zero duration) completes at once; an endless one holds its value and
//   costs nothing per frame. A speed of 0 or less over a nonzero distance never moves (logged).
// - Several tweens on the same value: all run, in the order made, so the newest one wins.
// - Transform tweens belong to the target's GameObject; getter/setter tweens to the owner passed
//   (a Component or a GameObject whose lifetime the getter and setter depend on; may be null).
//   A destroyed target or owner ends its tweens silently: no final value, no completion action.
//   Tweens of an inactive object keep running.
// - kill(true) / killTweensOf(obj, true) jump to the final value (the target for endless
//   tweens) and run the completion action (never for endless ones).

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"
#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"

namespace ef {

enum class LoopType : uint8_t { Restart, PingPong };
enum class Axis : uint8_t { X = 0, Y = 1, Z = 2 };

// Axis masks for the axis-limited moves and scales.
using AxisMask = uint8_t;
inline constexpr AxisMask kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisXY = 3, kAxisXZ = 5, kAxisYZ = 6, kAxesAll = 7;

class Tweens;

// A handle to one tween; stays safe to use after the tween has ended (it then does nothing and
// reads inactive).
class Tween {
 public:
  Tween() = default;

  Tween& ease(Ease e);
  Tween& delay(float seconds);
  Tween& loops(int count, LoopType type = LoopType::Restart);
  Tween& speedBased(bool on = true);
  Tween& relative(bool on = true);
  Tween& from(float v);
  Tween& from(const Vec2& v);
  Tween& from(const Vec3& v);
  Tween& from(const Vec4& v);
  Tween& realTime(bool on = true);
  Tween& onComplete(std::function<void()> fn);
  void kill(bool complete = false);

  // Waiting for its start or running (false once completed or killed).
  [[nodiscard]] bool active() const;
  // Its delay has passed and its start value was captured.
  [[nodiscard]] bool started() const;
  // Seconds per leg; -1 while unknown (speed-based, not started yet) or once ended.
  [[nodiscard]] float duration() const;
  explicit operator bool() const { return active(); }

 private:
  friend class Tweens;
  Tween(Tweens* owner, uint32_t slot, uint32_t gen) : owner_(owner), slot_(slot), gen_(gen) {}
  Tweens* owner_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

class Tweens : public Subsystem {
 public:
  using FloatGet = std::function<float()>;
  using FloatSet = std::function<void(float)>;

  Tweens();
  ~Tweens() override;

  // ---- transforms ----
  Tween move(Transform& t, const Vec3& target, float duration, AxisMask axes = kAxesAll);
  Tween localMove(Transform& t, const Vec3& target, float duration, AxisMask axes = kAxesAll);
  Tween rotate(Transform& t, const Vec3& euler, float duration);
  Tween localRotate(Transform& t, const Vec3& euler, float duration);
  Tween spin(Transform& t, Axis axis, float targetDegrees, float duration);
  Tween localSpin(Transform& t, Axis axis, float targetDegrees, float duration);
  Tween scale(Transform& t, const Vec3& target, float duration, AxisMask axes = kAxesAll);

  // ---- any value through a getter and a setter ----
  Tween floatTween(Object* owner, FloatGet get, FloatSet set, float target, float duration);
  Tween vec2Tween(Object* owner, std::function<Vec2()> get, std::function<void(const Vec2&)> set, const Vec2& target,
                  float duration);
  Tween vec3Tween(Object* owner, std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& target,
                  float duration);
  Tween vec4Tween(Object* owner, std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& target,
                  float duration);

  // ---- stopping ----
  // Ends every tween owned by obj (a transform's tweens belong to its GameObject); returns how
  // many. With complete, each jumps to its final value and runs its completion action.
  int killTweensOf(const Object& obj, bool complete = false);
  int killTweensOf(const Transform& t, bool complete = false);
  void killAll(bool complete = false);

  // ---- queries ----
  [[nodiscard]] int count() const;  // tweens waiting or running
  [[nodiscard]] int countOf(const Object& obj) const;
  [[nodiscard]] bool isTweening(const Object& obj) const { return countOf(obj) > 0; }

  // One pass over every tween; afterUpdate calls it with the frame's game and real deltas.
  void advance(float gameDelta, float realDelta);
  void afterUpdate() override;

 private:
  friend class Tween;
  struct Record;
  enum class Kind : uint8_t;

  Tween create(Kind kind, Object* owner, const Vec4& target, float duration, AxisMask mask);
  Record* find(uint32_t slot, uint32_t gen);
  const Record* find(uint32_t slot, uint32_t gen) const;
  void step(uint32_t slot, double dt);
  bool begin(uint32_t slot);
  void finish(uint32_t slot);
  void killSlot(uint32_t slot, bool complete);
  void applyAt(uint32_t slot, float eased);
  void applyRaw(uint32_t slot, const Vec4& v);
  Vec4 readCurrent(uint32_t slot);
  void compact();

  std::vector<Record> slots_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> active_;  // slots in the order their tweens were made
  bool anyEnded_ = false;         // something to sweep out of active_
};

// Shorthands on the target's world (getter/setter tweens name their world).
namespace tween {
Tweens& service(Transform& t);

inline Tween move(Transform& t, const Vec3& p, float d) { return service(t).move(t, p, d); }
inline Tween localMove(Transform& t, const Vec3& p, float d) { return service(t).localMove(t, p, d); }
inline Tween moveX(Transform& t, float v, float d) { return service(t).move(t, Vec3(v, 0, 0), d, kAxisX); }
inline Tween moveY(Transform& t, float v, float d) { return service(t).move(t, Vec3(0, v, 0), d, kAxisY); }
inline Tween moveZ(Transform& t, float v, float d) { return service(t).move(t, Vec3(0, 0, v), d, kAxisZ); }
inline Tween localMoveX(Transform& t, float v, float d) { return service(t).localMove(t, Vec3(v, 0, 0), d, kAxisX); }
inline Tween localMoveY(Transform& t, float v, float d) { return service(t).localMove(t, Vec3(0, v, 0), d, kAxisY); }
inline Tween localMoveZ(Transform& t, float v, float d) { return service(t).localMove(t, Vec3(0, 0, v), d, kAxisZ); }
inline Tween rotate(Transform& t, const Vec3& e, float d) { return service(t).rotate(t, e, d); }
inline Tween localRotate(Transform& t, const Vec3& e, float d) { return service(t).localRotate(t, e, d); }
inline Tween spin(Transform& t, Axis a, float deg, float d) { return service(t).spin(t, a, deg, d); }
inline Tween localSpin(Transform& t, Axis a, float deg, float d) { return service(t).localSpin(t, a, deg, d); }
inline Tween scale(Transform& t, const Vec3& s, float d) { return service(t).scale(t, s, d); }
inline Tween scaleAxes(Transform& t, const Vec3& s, AxisMask axes, float d) { return service(t).scale(t, s, d, axes); }
inline Tween scaleX(Transform& t, float v, float d) { return service(t).scale(t, Vec3(v, 0, 0), d, kAxisX); }
inline Tween scaleY(Transform& t, float v, float d) { return service(t).scale(t, Vec3(0, v, 0), d, kAxisY); }
inline Tween scaleZ(Transform& t, float v, float d) { return service(t).scale(t, Vec3(0, 0, v), d, kAxisZ); }
inline Tween scaleXY(Transform& t, const Vec2& v, float d) {
  return service(t).scale(t, Vec3(v.x, v.y, 0), d, kAxisXY);
}

Tween floatTween(World& world, Object* owner, Tweens::FloatGet get, Tweens::FloatSet set, float target, float d);
Tween vec2Tween(World& world, Object* owner, std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                const Vec2& target, float d);
Tween vec3Tween(World& world, Object* owner, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                const Vec3& target, float d);
Tween vec4Tween(World& world, Object* owner, std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                const Vec4& target, float d);

int killTweensOf(Transform& t, bool complete = false);
int killTweensOf(World& world, Object& obj, bool complete = false);
[[nodiscard]] bool isTweening(Transform& t);
}  // namespace tween

}  // namespace ef
